// Whole files for the readers: read or mapped, the same bytes; a mapped file that another program
// cuts short or rewrites is reported, never a crash.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/filebytes.h"

#ifdef __linux__
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

QByteArray pattern(qsizetype size) {
    QByteArray b(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        b[i] = static_cast<char>('a' + i * 7 % 26);
    return b;
}

class FileBytes : public ::testing::Test {
protected:
    QString write(const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(content), content.size());
        return f.fileName();
    }
    QTemporaryDir dir;
};

TEST_F(FileBytes, MappedAndReadBytesAreTheFilesWithAZeroAfter) {
    for (const qsizetype size : {0, 1, 4095, 4096, 4097, 3 * 4096, 100000}) {
        const QByteArray content = pattern(size);
        const QString name = write(QStringLiteral("f%1").arg(size), content);
        for (const bool map : {true, false}) {
            SCOPED_TRACE(testing::Message() << size << (map ? " mapped" : " read"));
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly));
            const Tfilebytes b = readfilebytes(f, map ? 0 : mappedfilebytes);
#ifdef __linux__
            EXPECT_EQ(b.mapped(), map && size > 0);
#endif
            EXPECT_EQ(b.bytes(), content);
            EXPECT_EQ(b.bytes().constData()[size], '\0');
            EXPECT_EQ(f.pos(), size);
            EXPECT_TRUE(b.intact());
        }
    }
    // A file not at its start is read from where it stands, as readAll would.
    QFile f(write(QStringLiteral("part"), "0123456789"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    f.seek(4);
    EXPECT_EQ(readfilebytes(f, 0).bytes(), "456789");
}

#ifdef __linux__

TEST_F(FileBytes, AFileCutShortWhileMappedReadsZerosAndIsNotIntact) {
    const qsizetype size = 256 * 1024, kept = 10000;
    const QByteArray content = pattern(size);
    const QString name = write(QStringLiteral("cut"), content);
    Tfilebytes copy;
    {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const Tfilebytes b = readfilebytes(f, 0);
        ASSERT_TRUE(b.mapped());
        copy = b;
    }
    // The copy keeps the file mapped after the first holder went.
    EXPECT_EQ(copy.bytes().left(100), content.left(100));
    EXPECT_TRUE(copy.intact());
    ASSERT_TRUE(QFile::resize(name, kept));
    // Every byte can still be read: the file's up to its new end, zeros after it.
    const char* p = copy.bytes().constData();
    qsizetype zeros = 0;
    for (qsizetype i = 0; i < size; ++i)
        zeros += p[i] == '\0';
    EXPECT_EQ(QByteArray(p, kept), content.left(kept));
    EXPECT_EQ(zeros, size - kept);
    EXPECT_FALSE(copy.intact());

    // A file mapped afterwards is whole again.
    QFile again(write(QStringLiteral("cut"), content));
    again.close();
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    const Tfilebytes b = readfilebytes(again, 0);
    EXPECT_EQ(b.bytes(), content);
    EXPECT_TRUE(b.intact());
}

TEST_F(FileBytes, AFileRewrittenInPlaceIsNotIntactOneReplacedIs) {
    const QByteArray content = pattern(50000);
    const QString name = write(QStringLiteral("rewritten"), content);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Tfilebytes b = readfilebytes(f, 0);
    ASSERT_TRUE(b.mapped());
    {
        QFile w(name);
        ASSERT_TRUE(w.open(QIODevice::ReadWrite));
        w.seek(100);
        w.write("changed");
        w.close();
        // The same size; the time moves on even where the clock is coarse.
        QFile t(name);
        ASSERT_TRUE(t.open(QIODevice::ReadWrite));
        ASSERT_TRUE(t.setFileTime(QFileInfo(name).lastModified().addSecs(2), QFileDevice::FileModificationTime));
    }
    EXPECT_FALSE(b.intact());

    // Saved the safe way (a new file renamed over the old): the mapped bytes are the old file's.
    const QString other = write(QStringLiteral("kept"), content);
    QFile k(other);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    const Tfilebytes kept = readfilebytes(k, 0);
    const QString fresh = write(QStringLiteral("fresh"), pattern(70000));
    ASSERT_TRUE(QFile::remove(other));
    ASSERT_TRUE(QFile::rename(fresh, other));
    EXPECT_EQ(kept.bytes(), content);
    EXPECT_TRUE(kept.intact());
}

// Rewritten in place at the same size, with the modification time set back to the very
// nanosecond: the status-change time, which no program can set, still tells.
TEST_F(FileBytes, AFileRewrittenInPlaceWithItsTimeSetBackIsNotIntact) {
    const QByteArray content = pattern(50000);
    const QString name = write(QStringLiteral("setback"), content);
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const Tfilebytes b = readfilebytes(f, 0);
    ASSERT_TRUE(b.mapped());
    struct stat before {};
    ASSERT_EQ(stat(name.toLocal8Bit().constData(), &before), 0);
    // Past the coarse clock's tick, so that the rewrite falls in a later one.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int fd = open(name.toLocal8Bit().constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "changed", 7, 100), 7);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
    struct stat after {};
    ASSERT_EQ(stat(name.toLocal8Bit().constData(), &after), 0);
    ASSERT_EQ(after.st_size, before.st_size);
    ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(QByteArray(b.bytes().constData() + 100, 7), "changed");
    EXPECT_FALSE(b.intact());
}

// Only the status-change time moved (a chmod, a new hard link): once the content was noted, the
// file is intact while its bytes are the same, and not once they changed with the modification
// time set back; without a note such a file counts as changed.
TEST_F(FileBytes, AChangeOfModeOrLinksKeepsANotedFileIntact) {
    const QByteArray content = pattern(50000);
    const QString name = write(QStringLiteral("noted"), content);
    const QByteArray path = name.toLocal8Bit();
    QFile f(name), g(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const Tfilebytes noted = readfilebytes(f, 0), unnoted = readfilebytes(g, 0);
    ASSERT_TRUE(noted.mapped());
    ASSERT_TRUE(unnoted.mapped());
    noted.notecontent();
    struct stat before {};
    ASSERT_EQ(stat(path.constData(), &before), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_EQ(chmod(path.constData(), 0400), 0);
    EXPECT_TRUE(noted.intact());
    EXPECT_FALSE(unnoted.intact());
    ASSERT_EQ(link(path.constData(), (path + ".link").constData()), 0);
    EXPECT_TRUE(noted.intact());
    // A copy shares the note.
    const Tfilebytes copy = noted;
    EXPECT_TRUE(copy.intact());

    ASSERT_EQ(chmod(path.constData(), 0600), 0);
    const int fd = open(path.constData(), O_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(pwrite(fd, "changed", 7, 49000), 7);
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(futimens(fd, times), 0);
    close(fd);
    EXPECT_FALSE(noted.intact());
    EXPECT_FALSE(copy.intact());
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// A bus error in memory that is not a mapped file of the readers ends the program as before.
TEST_F(FileBytes, OtherBusErrorsStillEndTheProgram) {
    const QString name = write(QStringLiteral("foreign"), pattern(3 * 4096));
    const QString ours = write(QStringLiteral("ours"), pattern(4096));
    EXPECT_EXIT(
        {
            QFile f(ours);
            f.open(QIODevice::ReadOnly);
            const Tfilebytes b = readfilebytes(f, 0);
            const int fd = open(name.toLocal8Bit().constData(), O_RDWR);
            auto* p = static_cast<volatile char*>(mmap(nullptr, 3 * 4096, PROT_READ, MAP_SHARED, fd, 0));
            if (ftruncate(fd, 0) != 0)
                _exit(2);
            const char c = p[2 * 4096];
            _exit(c == 0 && b.mapped() ? 3 : 4);
        },
        testing::KilledBySignal(SIGBUS), "");
}
#endif

#endif

} // namespace

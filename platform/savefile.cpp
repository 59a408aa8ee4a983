#include "platform/savefile.h"

#include <memory>
#include <new>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/dialogs.h"

namespace {

// Writes out what is still buffered. A short write is tried again, so that a full disk ends in the
// system's own error.
bool flushall(QSaveFile& file) {
    while (file.bytesToWrite() > 0) {
        const qint64 before = file.bytesToWrite();
        if (!file.flush() && file.bytesToWrite() >= before)
            return false;
    }
    return true;
}

// Writes all of data. A write cut short by a full disk leaves no reason behind ("Unknown error"):
// the rest is tried again, and what is still buffered written out, so that the failure ends in
// the system's own error, which the file then reports.
bool writeall(QSaveFile& file, const char* data, qint64 length) {
    qint64 done = 0;
    while (done < length) {
        const qint64 n = file.write(data + done, length - done);
        if (n <= 0)
            break;
        done += n;
    }
    if (done == length)
        return true;
    flushall(file);
    return false;
}

// A device, pipe or socket would be replaced by a regular file.
bool isregulartarget(const QString& FileName, QString& error) {
    const QFileInfo target(FileName);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        error = QStringLiteral("Cannot create file \"%1\". It is not a regular file")
                    .arg(QDir::toNativeSeparators(FileName));
        return false;
    }
    return true;
}

// The device a writer gets: everything goes to the temporary file, and a write, flush or seek that
// fails is remembered with the system's reason. The file itself forgets a write error at its next
// seek, so a writer that seeks back (TIFF does) could otherwise end with a short file taken for a
// complete one.
class Tcheckeddevice : public QIODevice {
public:
    explicit Tcheckeddevice(QSaveFile& f) : file(f) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool failed = false;
    QString reason;
    bool isSequential() const override { return false; }
    qint64 size() const override { return file.size(); }
    bool seek(qint64 pos) override {
        if (!file.seek(pos)) {
            fail();
            return false;
        }
        return QIODevice::seek(pos);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 length) override {
        if (writeall(file, data, length))
            return length;
        fail();
        return -1;
    }

private:
    void fail() {
        if (!failed)
            reason = file.errorString();
        failed = true;
    }
    QSaveFile& file;
};

} // namespace

bool savefile(const QString& FileName, const std::function<bool(QIODevice&)>& write, QString& error) {
    const QString shown = QDir::toNativeSeparators(FileName);
    if (!isregulartarget(FileName, error))
        return false;
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly)) {
        error = QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    bool written = false;
    Tcheckeddevice device(file);
    try {
        written = write(device);
    } catch (const std::bad_alloc&) {
        file.cancelWriting();
        error = QStringLiteral("Cannot write file \"%1\". Not enough memory").arg(shown);
        return false;
    }
    // The data still buffered are written here, where a failure shows: commit would put a file
    // that misses them in place of the old one.
    if (device.failed) {
        file.cancelWriting();
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, device.reason);
        return false;
    }
    if (!written || !flushall(file) || !file.commit()) {
        error = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file.errorString());
        return false;
    }
    return true;
}

int savefileshowingerror(const QString& FileName, const std::function<bool(QIODevice&)>& write) {
    QString error;
    if (savefile(FileName, write, error))
        return 0;
    showerror(error);
    return 1;
}

bool savefiles(const std::vector<std::pair<QString, QByteArray>>& files, QString& error) {
    std::vector<std::unique_ptr<QSaveFile>> written;
    for (const auto& [name, bytes] : files) {
        const QString shown = QDir::toNativeSeparators(name);
        if (!isregulartarget(name, error))
            return false;
        auto file = std::make_unique<QSaveFile>(name);
        if (!file->open(QIODevice::WriteOnly)) {
            error = QStringLiteral("Cannot create file \"%1\". %2").arg(shown, file->errorString());
            return false;
        }
        if (!writeall(*file, bytes.constData(), bytes.size()) || !flushall(*file)) {
            error = QStringLiteral("Cannot write file \"%1\". %2").arg(shown, file->errorString());
            return false;
        }
        written.push_back(std::move(file));
    }
    // Every file is complete: now they replace the old ones. The temporary files of a failed run
    // are removed when their QSaveFile goes.
    for (size_t k = 0; k < written.size(); ++k)
        if (!written[k]->commit()) {
            error = QStringLiteral("Cannot write file \"%1\". %2")
                        .arg(QDir::toNativeSeparators(files[k].first), written[k]->errorString());
            return false;
        }
    return true;
}

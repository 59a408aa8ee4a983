// The bytes of a whole file, for the readers that take a file in one piece.
//
// A large regular file is mapped into memory instead of copied: its pages come straight from the
// system's file cache, so opening it costs no fresh memory (which some systems, virtual machines
// above all, make dear) and the file is not held twice. Another program may shrink the file while
// it is mapped; that must not end this one. The pages beyond the file's new end then read as
// zeros, and intact() says the file changed, as it does when the file's size, modification time or
// status-change time differs from when it was mapped (the last but for a file that lost its name,
// replaced by a new one, whose mapped bytes stay whole). Readers check intact() after reading and treat a changed file
// as one that could not be read. A reader that holds the bytes a long time (the text import dialog)
// notes their content once it has read them, so that a change of the status-change time alone
// (a chmod, a new hard link) is judged by the content.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

class QFile;

class Tfilebytes {
public:
    Tfilebytes() = default;
    explicit Tfilebytes(QByteArray read) : data(std::move(read)) {}

    // The bytes, with a zero byte after the last as in every QByteArray. A copy of them is valid
    // only while this object or a copy of it lives (a mapped file's bytes are not owned by the
    // QByteArray).
    const QByteArray& bytes() const { return data; }
    bool mapped() const { return map != nullptr; }
    // False when the mapped file changed since it was mapped: shrank (some bytes read as zeros),
    // or its size or modification time differ. Bytes that were read are always intact.
    bool intact() const;
    // Notes a fingerprint of the content now, when the file is intact: from then on a file whose
    // size and modification time are as they were but whose status-change time moved is intact
    // when its content is the same.
    void notecontent() const;

    struct Tmapping;

private:
    friend Tfilebytes readfilebytes(QFile& file, qint64 mapfrom);
    std::shared_ptr<const Tmapping> map;
    QByteArray data;
};

// The message for a file that changed while it was read.
QString changedfilemessage(const QString& FileName);

// The size from which regular files are mapped.
inline constexpr qint64 mappedfilebytes = qint64{32} << 20;

// The file's content from its present position to its end, as QIODevice::readAll gives it (a
// read error leaves the device's error set and gives what was read). A regular file of at least
// mapfrom bytes, open at its start, is mapped where the system allows it. May throw
// std::bad_alloc.
Tfilebytes readfilebytes(QFile& file, qint64 mapfrom = mappedfilebytes);

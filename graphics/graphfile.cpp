#include "graphics/graphfile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace {
constexpr size_t flushsize = 1 << 16;
}

Tgraphfile::Tgraphfile() = default;

// A file still open here (an aborted pass) is dropped: the old file stays.
Tgraphfile::~Tgraphfile() = default;

void Tgraphfile::discard() {
    opened = false;
    buffer.clear();
    if (file) {
        file->cancelWriting();
        file.reset();
    }
}

bool Tgraphfile::open(const QString& filename, QString& error) {
    if (opened) {
        error = QStringLiteral("File already open");
        return false;
    }
    // Written to a temporary file beside the target, which takes the target's place only when
    // complete; until then an earlier file of that name stays as it was. A device, pipe or socket
    // would be replaced by a regular file: refused.
    const QFileInfo target(filename);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        error = QStringLiteral("Cannot create file \"%1\". It is not a regular file")
                    .arg(QDir::toNativeSeparators(filename));
        return false;
    }
    auto f = std::make_unique<QSaveFile>(filename);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        error =
            QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(filename), f->errorString());
        return false;
    }
    file = std::move(f);
    buffer.clear();
    opened = true;
    inmemory = false;
    return true;
}

void Tgraphfile::openmemory() {
    file.reset();
    buffer.clear();
    memory.clear();
    opened = true;
    inmemory = true;
}

void Tgraphfile::flush() {
    if (buffer.empty() || !file)
        return;
    const char* p = buffer.data();
    qint64 left = static_cast<qint64>(buffer.size());
    while (left > 0) {
        const qint64 n = file->write(p, left);
        if (n <= 0) {
            const QString reason = file->errorString();
            buffer.clear();
            throw EInOutError(reason.toStdString());
        }
        p += n;
        left -= n;
    }
    buffer.clear();
}

void Tgraphfile::write(std::string_view bytes) {
    if (!opened)
        throw EInOutError("File not open for output");
    if (inmemory) {
        memory.append(bytes);
        return;
    }
    buffer.append(bytes);
    if (buffer.size() >= flushsize)
        flush();
}

void Tgraphfile::writeln(std::string_view line) {
    write(line);
    write("\n");
}

void Tgraphfile::close() {
    if (!opened)
        return;
    opened = false;
    if (inmemory)
        return;
    try {
        flush();
    } catch (...) {
        file->cancelWriting();
        file.reset();
        throw;
    }
    const bool ok = file->error() == QFileDevice::NoError && file->commit();
    const QString reason = file->errorString();
    file.reset();
    if (!ok)
        throw EInOutError(reason.toStdString());
}

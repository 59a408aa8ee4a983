#include "graphics/graphfile.h"

#include <QFile>

namespace {
constexpr size_t flushsize = 1 << 16;
}

Tgraphfile::Tgraphfile() = default;

Tgraphfile::~Tgraphfile() {
    // A file still open here (an aborted pass) is closed without reporting.
    if (file)
        file->close();
}

bool Tgraphfile::open(const QString &filename, QString &error) {
    if (opened) {
        error = QStringLiteral("File already open");
        return false;
    }
    auto f = std::make_unique<QFile>(filename);
    if (!f->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        error = f->errorString();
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
    const char *p = buffer.data();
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
        file->close();
        file.reset();
        throw;
    }
    const bool ok = file->error() == QFileDevice::NoError;
    const QString reason = file->errorString();
    file->close();
    file.reset();
    if (!ok)
        throw EInOutError(reason.toStdString());
}

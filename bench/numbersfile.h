// The generated table of numbers that the text import and native file benchmarks read, and that
// bench/peers.py gives their peer: 50 columns of numbers with six decimals from a linear
// congruential sequence, written as a tab-separated text file under a line of column names, or as
// a native data file of the same cells.
#pragma once

#include <cstdint>
#include <cstdio>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// The folder of the generated files: a temporary one, or the folder named by TAVO_BENCH_DATA,
// where the files stay so that a peer can read the same bytes.
struct Tbenchfolder {
    Tbenchfolder() {
        const QString kept = qEnvironmentVariable("TAVO_BENCH_DATA");
        if (!kept.isEmpty())
            QDir().mkpath(kept);
        path = kept.isEmpty() ? temporary.path() : kept;
    }
    QString filePath(const QString& name) const { return QDir(path).filePath(name); }
    QTemporaryDir temporary{QStringLiteral("/tmp/bench_files-XXXXXX")};
    QString path;
};

inline Tbenchfolder& benchfolder() {
    static Tbenchfolder folder;
    return folder;
}

// Writes rows x cols numbers to the file: tab-separated under a line of names V1 .. Vcols, or
// (native) as a native data file with the same names and cells, whose rows give colour, symbol and
// name or (named false) leave those empty. Returns the file's path.
inline QString writenumbersfile(const QString& name, int rows, int cols, bool native, bool named = true) {
    const QString file = benchfolder().filePath(name);
    QFile f(file);
    f.open(QIODevice::WriteOnly);
    QByteArray text;
    if (native) {
        text += ":\t\t\t";
        for (int c = 1; c <= cols; ++c)
            text += "-\t";
        text += "\n\t\t\t";
        for (int c = 1; c <= cols; ++c)
            text += 'V' + QByteArray::number(c) + '\t';
    } else {
        for (int c = 1; c <= cols; ++c)
            text += (c > 1 ? "\tV" : "V") + QByteArray::number(c);
    }
    text += '\n';
    uint32_t x = 12345;
    char number[32];
    for (int r = 0; r < rows; ++r) {
        if (native)
            text += named ? "Black\tDot\t" + QByteArray::number(r + 1) + '\t' : QByteArray("\t\t\t");
        for (int c = 0; c < cols; ++c) {
            x = x * 1103515245u + 12345u;
            const int n = std::snprintf(number, sizeof number, "%.6f", (x >> 8) / 65536.0 - 64.0);
            if (c > 0 && !native)
                text += '\t';
            text.append(number, n);
            if (native)
                text += '\t';
        }
        text += '\n';
        if (text.size() > (1 << 22)) {
            f.write(text);
            text.clear();
        }
    }
    f.write(text);
    std::fprintf(stderr, "%s file: %s\n", native ? "native" : "text", qPrintable(file));
    return file;
}

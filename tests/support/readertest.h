// Runs one file reader on a fresh staged document, as openfile does, for tests of the readers
// without the main window.
#pragma once

#include <memory>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/formats/formattable.h"
#include "app/formats/staging.h"
#include "tests/support/testdata.h"

struct Tstagedread {
    int result = -1; // the reader's result; -1 when it ended in a Tfileerror
    QString error;   // the Tfileerror's message
    std::unique_ptr<Tstageddocument> staged = std::make_unique<Tstageddocument>();
    const Tdocument& grid() const { return staged->grid; }
    QString cell(int col, int row) const { return staged->grid.cell(col, row); }
    // Cells (c0..c1, row) joined by "|".
    QString row(int row, int c0, int c1) const {
        QStringList s;
        for (int c = c0; c <= c1; ++c)
            s << cell(c, row);
        return s.join(u'|');
    }
    // Cells (col, r0..r1) joined by "|".
    QString column(int col, int r0, int r1) const {
        QStringList s;
        for (int r = r0; r <= r1; ++r)
            s << cell(col, r);
        return s.join(u'|');
    }
};

// Sets the document's selected rectangle (grid coordinates), as a writer of the selected block reads it.
inline void setselection(Tdocument& d, int left, int top, int right, int bottom) {
    d.selection.left = left;
    d.selection.top = top;
    d.selection.right = right;
    d.selection.bottom = bottom;
}

inline Tstagedread stagedread(Treader reader, const QByteArray& content, const QString& FileName = "file") {
    Tstagedread r;
    r.staged->grid.initializeGrid();
    try {
        r.result = reader(*r.staged, FileName, content);
    } catch (const Tfileerror& e) {
        r.error = e.message;
    }
    if (r.result == 0)
        r.staged->grid.fixgrid();
    return r;
}

#include <QFile>
#include <QProcess>

// A fixture file of tests/data/formats.
inline QByteArray formatfixture(const QString& name) {
    QFile f(QString::fromUtf8(testdatadir()) + "/formats/" + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a Python script with the system's Python and Biopython; its standard output, or a null
// array when Biopython is not installed (scripts/deps.sh installs it).
inline QByteArray runbiopython(const QString& script, const QStringList& args) {
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", "import Bio"});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{"-c", script} + args);
    p.waitForFinished(60000);
    const QByteArray out = p.readAllStandardOutput();
    return out.isNull() ? QByteArray("") : out;
}

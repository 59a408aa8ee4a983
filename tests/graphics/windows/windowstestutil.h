// Helpers of the graphics window tests: a plotting window that follows the drawing protocol,
// temporary folders and real reader programs.
#pragma once

#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWidget>

#include "graphics/graphUnit.h"
#include "platform/paintbox.h"

// A window with a paint box and a 100 pixels wide panel beside it, whose graph is drawn on the paint
// box's bitmap and redrawn when the paint box changes size.
class Tplotwindow : public QWidget {
public:
    Tplotwindow(int boxwidth, int boxheight) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        box = new TpaintBox(this);
        box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
        row->addWidget(box, 1);
        auto* panel = new QWidget(this);
        panel->setFixedWidth(100);
        row->addWidget(panel);
        box->bitmap = QImage(boxwidth, boxheight, QImage::Format_ARGB32_Premultiplied);
        grc = creategraph(&box->bitmap, box, this);
        box->onresize = [this] {
            box->bitmap = QImage(box->width(), box->height(), QImage::Format_ARGB32_Premultiplied);
            updatescale(grc);
            drawgraph(grc);
            box->update();
        };
        resize(boxwidth + 100, boxheight);
    }
    ~Tplotwindow() override { freegraph(grc); }
    TpaintBox* box = nullptr;
    grcontextP grc;
};

// A temporary folder for the files of one test.
inline QString tempfile(const QTemporaryDir& dir, const QString& name) { return dir.filePath(name); }

inline QByteArray readfile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void writefile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

inline bool havetool(const QString& program) { return !QStandardPaths::findExecutable(program).isEmpty(); }

// Runs a program; its exit code (-1 when it cannot be started) and its output.
inline int runtool(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForStarted(10000))
        return -1;
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// Helpers of the graphics engine tests: a graph on its own bitmap, documents rendered to memory,
// and a fixed text measurer so that documents are the same on every machine.
#pragma once

#include <memory>
#include <string>

#include <QImage>
#include <QSizeF>

#include "graphics/graphUnit.h"

// Every character 6 pixels wide, every text 13 pixels high.
inline QSizeF fixedmeasure(const QFont&, const QString& text, const QPaintDevice*) {
    return QSizeF(6.0 * text.size(), 13);
}

// A graph on a W x H bitmap of its own, with the fixed measurer installed for its lifetime. Axes are
// off unless asked for, so that documents hold only what a test is about.
struct Tgraphfixture {
    QImage bitmap;
    grcontextP grc;
    Ttextmeasurer previous;
    explicit Tgraphfixture(int W = 600, int H = 400, bool axes = false)
        : bitmap(W, H, QImage::Format_ARGB32_Premultiplied) {
        previous = settextmeasurer(fixedmeasure);
        grc = creategraph(&bitmap, nullptr, nullptr);
        grc->axes = axes;
    }
    ~Tgraphfixture() {
        freegraph(grc);
        settextmeasurer(previous);
    }
    void range(double x0, double x1, double y0, double y1) {
        grc->xscalestart = x0;
        grc->xscaleend = x1;
        grc->yscalestart = y0;
        grc->yscaleend = y1;
        updatescale(grc);
    }
    // One render pass written as SVG (or PDF) into memory.
    std::string svg() {
        grc->svgfile.openmemory();
        grc->svg = true;
        drawgraph(grc);
        grc->svg = false;
        grc->svgfile.close();
        return grc->svgfile.data();
    }
    std::string pdf() {
        grc->pdffile.openmemory();
        grc->pdf = true;
        drawgraph(grc);
        grc->pdf = false;
        grc->pdffile.close();
        return grc->pdffile.data();
    }
};

// The lines of the clipped group (SVG) and of the clipped content (PDF) of one pass.
std::vector<std::string> svgbody(Tgraphfixture& f);
std::vector<std::string> pdfbody(Tgraphfixture& f);
// Lines of a text (split on LF, a CR before it dropped).
std::vector<std::string> splitlines(const std::string& text);
// True when text contains the line exactly.
bool hasline(const std::string& text, const std::string& line);
// The content stream of a PDF written by the engine.
std::string pdfstream(const std::string& pdf);
// Writes bytes to a file in a fresh temporary folder kept for the test run and returns its path.
std::string writetemp(const std::string& name, const std::string& bytes);
// Runs a program; returns its exit code (-1 when it cannot be started) and its output.
int runtool(const QString& program, const QStringList& arguments, std::string* output = nullptr);
bool havetool(const QString& program);

// The render pass: drawgraph paints a graph into its bitmap and, when its svg or pdf flag is set,
// writes the same picture as an SVG document or a single-page PDF document.
#pragma once

#include <string>
#include <string_view>

#include <QString>

#include "graphics/graphformat.h"
#include "graphics/graphmodel.h"

class Tcanvas;

// Renderer of one object kind: (graph, index of the object in grobjects, canvas of the bitmap).
using Trenderer = void (*)(grcontext* grc, int index, Tcanvas& canvas);

// What the render pass calls from other modules. The label de-cluttering, grid, axes, legend, top
// labels and text writers are installed from the start; pdfimageobject stays empty until matrix
// images exist. A hook left empty draws nothing.
struct Tgraphhooks {
    void (*declutterlabels)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawgrid)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawaxes)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawlegend)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawtoplabel)(grcontext* grc, int index, Tcanvas& canvas, int offset) = nullptr;
    // Text writers: an SVG-safe text, and one PDF text object appended to the page content.
    std::string (*xmlescape)(const QString& text) = nullptr;
    void (*pdftext)(grcontext* grc, const QString& text, TAlphaColor colour, double x, double y, float size) = nullptr;
    // Writes the PDF image object 6 of the first Matrix object; while it is empty no graph gets
    // the image flag.
    void (*pdfimageobject)(grcontext* grc, const grobject& matrix, int& offset) = nullptr;
};
Tgraphhooks& graphhooks();

// The renderer of a kind (null: nothing is drawn); the point symbols are installed from the start.
Trenderer renderer(otype kind);
void setrenderer(otype kind, Trenderer r);

void drawgraph(grcontext* grc);

// Writes the line and CR LF to the PDF file and adds the bytes written to offset.
void pdfwriteln(Tgraphfile& file, std::string_view line, int& offset);
// Appends the line and CR LF to the page content of the PDF being written.
void pdfappend(grcontext* grc, std::string_view line);
// The page content collected so far in this pass (one PDF is written at a time).
const std::string& pdfcontent();

// Export of one render pass as SVG or PDF: opens (creates or empties) the file, sets the flag,
// draws, closes the file and clears the flag. On failure returns false with the error's message;
// the file is closed and the flag cleared on that path too.
bool savegraphsvg(grcontext* grc, const QString& filename, QString& error);
bool savegraphpdf(grcontext* grc, const QString& filename, QString& error);

// The render pass: drawgraph paints a graph into its bitmap and, when its svg or pdf flag is set,
// writes the same picture as an SVG document or a single-page PDF document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "graphics/graphformat.h"
#include "graphics/graphmodel.h"

class Tcanvas;

// Renderer of one object kind: (graph, index of the object in grobjects, canvas of the bitmap).
using Trenderer = void (*)(grcontext* grc, int index, Tcanvas& canvas);

// What the render pass calls from other modules; all are installed from the start. A hook left
// empty draws nothing.
struct Tgraphhooks {
    // Given the indices of the Txt objects in list order.
    void (*declutterlabels)(grcontext* grc, Tcanvas& canvas, const std::vector<int>& texts) = nullptr;
    void (*drawgrid)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawaxes)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawlegend)(grcontext* grc, Tcanvas& canvas) = nullptr;
    void (*drawtoplabel)(grcontext* grc, int index, Tcanvas& canvas, int offset) = nullptr;
    // Text writers: an SVG-safe text, and one PDF text object appended to the page content.
    std::string (*xmlescape)(const QString& text) = nullptr;
    void (*pdftext)(grcontext* grc, const QString& text, TAlphaColor colour, double x, double y, float size) = nullptr;
    // Matrix images in PDF: whether a Matrix object gets an image object, and the writer of that
    // object with its object number. The k-th Matrix object with an image is /Imk, object 5 + k;
    // the content stream follows the images. While either is empty no graph gets images.
    bool (*pdfhasimage)(const grcontext* grc, const grobject& matrix) = nullptr;
    void (*pdfimageobject)(grcontext* grc, const grobject& matrix, int number, long long& offset) = nullptr;
};
Tgraphhooks& graphhooks();

// The renderer of a kind (null: nothing is drawn); the point symbols are installed from the start.
Trenderer renderer(otype kind);
void setrenderer(otype kind, Trenderer r);

// Paints the graph. On the screen (neither svg nor pdf set) a stop request of the numerical library
// (nlstoprequested, asked every 256 objects) ends the objects early: the picture is then partial.
// An SVG or PDF document is always written whole.
void drawgraph(grcontext* grc);

// Writes the line and CR LF to the PDF file and adds the bytes written to offset.
void pdfwriteln(Tgraphfile& file, std::string_view line, long long& offset);
// Appends the line and CR LF to the page content of the PDF being written.
void pdfappend(grcontext* grc, std::string_view line);
// The page content collected so far in this pass (one PDF is written at a time).
const std::string& pdfcontent();
// The page's transparency states: /GS1 fills at opacity 0.25 (every page has it); /GS2 at 0.5,
// defined on the pages of graphs that hold a half-transparent rectangle (the opacity the canvas
// and the SVG document give it).
bool pdfhalftransparency(const grcontext* grc);

// Export of one render pass as SVG or PDF: opens (creates or empties) the file, sets the flag,
// draws, closes the file and clears the flag. On failure returns false with the error's message;
// the file is closed and the flag cleared on that path too.
bool savegraphsvg(grcontext* grc, const QString& filename, QString& error);
bool savegraphpdf(grcontext* grc, const QString& filename, QString& error);

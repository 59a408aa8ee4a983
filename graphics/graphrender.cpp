#include "graphics/graphrender.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <QDir>
#include <QImage>
#include <QPainter>

#include "graphics/graphaxes.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphimages.h"
#include "graphics/graphellipses.h"
#include "graphics/graphlines.h"
#include "graphics/graphmatrix.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphshapes.h"
#include "graphics/graphsymbols.h"
#include "graphics/graphtext.h"
#include "numlib/messages.h"

namespace {

// The page content of the PDF being written and its length in bytes.
std::string contentbuffer;
long long contentlength = 0;

std::array<Trenderer, otypecount>& renderertable() {
    static std::array<Trenderer, otypecount> table = [] {
        std::array<Trenderer, otypecount> t{};
        t[static_cast<int>(otype::Dot)] = drawdot;
        t[static_cast<int>(otype::Cross)] = drawcross;
        t[static_cast<int>(otype::Square)] = drawsquare;
        t[static_cast<int>(otype::Crossx)] = drawcrossx;
        t[static_cast<int>(otype::Triangle)] = drawtriangle;
        t[static_cast<int>(otype::Circle)] = drawcircle;
        t[static_cast<int>(otype::Diamond)] = drawdiamond;
        t[static_cast<int>(otype::Linesymbol)] = drawlinesymbol;
        t[static_cast<int>(otype::Bar)] = drawbarsymbol;
        t[static_cast<int>(otype::Filledsq)] = drawfilledsquare;
        t[static_cast<int>(otype::Star)] = drawstar;
        t[static_cast<int>(otype::Oval)] = drawoval;
        t[static_cast<int>(otype::Filledtri)] = drawfilledtriangle;
        t[static_cast<int>(otype::Invtri)] = drawinvtriangle;
        t[static_cast<int>(otype::Fillinvtri)] = drawfilledinvtriangle;
        t[static_cast<int>(otype::Filldiamond)] = drawfilleddiamond;
        t[static_cast<int>(otype::Txt)] = drawtext;
        t[static_cast<int>(otype::Line)] = drawline;
        t[static_cast<int>(otype::Horibarline)] = drawhorizbarline;
        t[static_cast<int>(otype::Vertbarline)] = drawvertbarline;
        t[static_cast<int>(otype::Polyline)] = drawpolyline;
        t[static_cast<int>(otype::Polygon)] = drawpolygon;
        t[static_cast<int>(otype::TxtRight)] = drawtextright;
        t[static_cast<int>(otype::TxtCenter)] = drawtextcenter;
        t[static_cast<int>(otype::TxtRot)] = drawtxtrot;
        t[static_cast<int>(otype::Rec)] = drawrect;
        t[static_cast<int>(otype::Bubble)] = drawbubble;
        t[static_cast<int>(otype::Arc)] = drawarc;
        t[static_cast<int>(otype::Sector)] = drawsector;
        t[static_cast<int>(otype::Image)] = drawimagesymbol;
        t[static_cast<int>(otype::Ellipse)] = drawellipse;
        t[static_cast<int>(otype::Colcircle)] = drawcolorcircle;
        t[static_cast<int>(otype::Matrix)] = drawmatrix;
        return t;
    }();
    return table;
}

std::string num(double x) { return fmtg(x); }

// The integer text of a whole number of the frame (fractions dropped).
std::string inttext(double x) { return std::to_string(static_cast<long long>(x)); }

// The plot area's rectangle in the PDF page's units: left, bottom, width and height.
std::string pdfplotbox(const grcontext* grc, int W, int H) {
    return inttext(plotleft(grc)) + " " + inttext(70 + grc->extrabottom) + " " + inttext(plotwidth(grc, W)) + " " +
           inttext(plotheight(grc, H));
}

void writesvghead(grcontext* grc, int W, int H) {
    Tgraphfile& f = grc->svgfile;
    f.writeln("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
              "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 " +
              inttext(W) + " " + inttext(H) + "\" width=\"100%\" height=\"100%\">");
    f.writeln("<defs>");
    f.writeln("  <clipPath id=\"cliprect\">");
    f.writeln("    <rect x=\"" + inttext(plotleft(grc)) + "\" y=\"" + inttext(plottop(grc)) + "\" width=\"" +
              inttext(plotwidth(grc, W)) + "\" height=\"" + inttext(plotheight(grc, H)) + "\" />");
    f.writeln("  </clipPath>");
    f.writeln("</defs>");
}

// Objects 1 to 5, the image objects (6 ... 5 + images) and the opening line of the content object.
void writepdfhead(grcontext* grc, int W, int H, int images, int N, long long& offset, std::vector<long long>& o) {
    Tgraphfile& f = grc->pdffile;
    pdfwriteln(f, "%PDF-1.4", offset);
    o[1] = offset;
    pdfwriteln(f, "1 0 obj <</Type /Catalog /Pages 2 0 R>>", offset);
    pdfwriteln(f, "endobj", offset);
    o[2] = offset;
    pdfwriteln(f, "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>", offset);
    pdfwriteln(f, "endobj", offset);
    o[3] = offset;
    pdfwriteln(f,
               "3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 " + inttext(W) + " " + inttext(H) +
                   "] /Contents " + std::to_string(N) + " 0 R>>",
               offset);
    pdfwriteln(f, "endobj", offset);
    o[4] = offset;
    pdfwriteln(f,
               pdfhalftransparency(grc)
                   ? "4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> /GS2 <</ca 0.5>> >>"
                   : "4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> >>",
               offset);
    if (images > 0) {
        std::string names;
        for (int k = 1; k <= images; ++k)
            names += "/Im" + std::to_string(k) + " " + std::to_string(5 + k) + " 0 R ";
        pdfwriteln(f, "/ProcSet [/PDF /ImageB] /XObject << " + names + ">>", offset);
    }
    pdfwriteln(f, ">>", offset);
    pdfwriteln(f, "endobj", offset);
    o[5] = offset;
    pdfwriteln(f, "5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica " + pdffontentries(grc) + ">>", offset);
    pdfwriteln(f, "endobj", offset);
    int k = 0;
    for (const auto& obj : grc->grobjects)
        if (k < images && obj->otyp == otype::Matrix && graphhooks().pdfhasimage(grc, *obj)) {
            ++k;
            o[static_cast<size_t>(5 + k)] = offset;
            graphhooks().pdfimageobject(grc, *obj, 5 + k, offset);
        }
    o[static_cast<size_t>(N)] = offset;
    pdfwriteln(f, std::to_string(N) + " 0 obj", offset);
}

} // namespace

bool pdfhalftransparency(const grcontext* grc) {
    for (const auto& o : grc->grobjects)
        if (o->otyp == otype::Rec && o->transparent)
            return true;
    return false;
}

namespace {

std::string xrefentry(long long offset) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.*lld 00000 n", 10, offset);
    return buf;
}

void writepdftail(grcontext* grc, int N, long long& offset, const std::vector<long long>& o) {
    Tgraphfile& f = grc->pdffile;
    pdfwriteln(f, "<< /Length " + std::to_string(contentlength) + ">>", offset);
    pdfwriteln(f, "stream", offset);
    pdfwriteln(f, contentbuffer, offset);
    pdfwriteln(f, "endstream", offset);
    pdfwriteln(f, "endobj", offset);
    const long long ox = offset;
    pdfwriteln(f, "xref", offset);
    pdfwriteln(f, "0 " + std::to_string(N + 1), offset);
    pdfwriteln(f, "0000000000 65535 f", offset);
    for (int i = 1; i <= N; ++i)
        pdfwriteln(f, xrefentry(o[static_cast<size_t>(i)]), offset);
    pdfwriteln(f, "trailer <</Size " + std::to_string(N + 1) + "/Root 1 0 R>>", offset);
    pdfwriteln(f, "startxref", offset);
    pdfwriteln(f, std::to_string(ox), offset);
    pdfwriteln(f, "%%EOF", offset);
}

// The platform's thumbnail: the picture scaled to fit 80 x 80 pixels, centred on white.
QImage makethumbnail(const QImage& bitmap) {
    QImage t(80, 80, QImage::Format_ARGB32_Premultiplied);
    t.fill(Qt::white);
    const QImage scaled = bitmap.scaled(80, 80, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QPainter p(&t);
    p.drawImage((80 - scaled.width()) / 2, (80 - scaled.height()) / 2, scaled);
    return t;
}

void callrenderer(grcontext* grc, int index, Tcanvas& canvas) {
    const int kind = static_cast<int>(grc->grobjects[static_cast<size_t>(index)]->otyp);
    if (kind < 0 || kind >= otypecount)
        return;
    const Trenderer r = renderertable()[static_cast<size_t>(kind)];
    if (!r)
        return;
    // QPainter keeps width and dash between objects; each renderer starts one pixel wide, solid.
    canvas.resetstroke();
    r(grc, index, canvas);
}

// How far in pixels a point-like object reaches from its position (the point symbols, the user
// images, the bubbles); -1 for every other kind.
double pointreach(const grcontext* grc, const grobject& o) {
    switch (o.otyp) {
    case otype::Dot:
    case otype::Cross:
    case otype::Square:
    case otype::Crossx:
    case otype::Triangle:
    case otype::Circle:
    case otype::Diamond:
    case otype::Linesymbol:
    case otype::Bar:
    case otype::Filledsq:
    case otype::Star:
    case otype::Oval:
    case otype::Filledtri:
    case otype::Invtri:
    case otype::Fillinvtri:
    case otype::Filldiamond:
        return 2 * grc->symbolsize + 1;
    case otype::Image: // the picture's size is the provider's
        return std::numeric_limits<double>::infinity();
    case otype::Bubble:
        return std::fabs(o.colormapped ? o.r : o.r * grc->scalex) + 1 + grc->penwidth;
    default:
        return -1;
    }
}

// True for a point inside the scale range whose drawing reaches beyond the plot area R: such a
// point (a symbol at the data's maximum, say) or label (a name at a curve's end) is drawn whole,
// over the frame, not cut by it, on the bitmap and in the documents alike (which clip to the plot
// area also without a frame).
bool overframe(const grcontext* grc, const grobject& o, const QRectF& R, const Tcanvas& canvas) {
    if (o.otyp == otype::Txt || o.otyp == otype::TxtRight || o.otyp == otype::TxtCenter) {
        // A label reaching beyond the plot area is drawn whole, as in the window without a frame.
        Tlabelplace at;
        return labelplace(
                   grc, o, canvas.width(), canvas.height(),
                   [&canvas](const QString& text) { return canvas.textsize(text); }, at) &&
               !R.contains(at.box);
    }
    const double reach = pointreach(grc, o);
    if (reach < 0)
        return false;
    double x = o.x1, y = o.y1;
    if (!pointpixel(grc, x, y))
        return false;
    return x - reach < R.left() || x + reach > R.right() || y - reach < R.top() || y + reach > R.bottom();
}

// Lifts the plot-area clip of the canvas and of the SVG or PDF document for one object; end puts
// it back. Leaving by an exception before end restores the canvas alone (the document is lost).
class Tunclipped {
public:
    Tunclipped(grcontext* g, Tcanvas& c, int width, int height) : grc(g), canvas(c), W(width), H(height) {
        if (grc->svg)
            grc->svgfile.writeln("</g>");
        if (grc->pdf)
            pdfappend(grc, "Q ");
        canvas.savestate();
        canvas.setcliprect(QRectF(0, 0, W, H));
    }
    void end() {
        ended = true;
        canvas.restorestate();
        if (grc->svg)
            grc->svgfile.writeln("<g clip-path=\"url(#cliprect)\">");
        if (grc->pdf)
            pdfappend(grc, "q " + pdfplotbox(grc, W, H) + " re W n ");
    }
    ~Tunclipped() {
        if (!ended)
            canvas.restorestate();
    }
    Tunclipped(const Tunclipped&) = delete;
    Tunclipped& operator=(const Tunclipped&) = delete;

private:
    grcontext* grc;
    Tcanvas& canvas;
    int W, H;
    bool ended = false;
};

// Restores the canvas state when the pass leaves the clipped part by an exception.
struct Tstateguard {
    Tcanvas& canvas;
    bool active = true;
    ~Tstateguard() {
        if (active)
            canvas.restorestate();
    }
};

} // namespace

Tgraphhooks& graphhooks() {
    static Tgraphhooks h = [] {
        Tgraphhooks d;
        d.declutterlabels = declutterlabels;
        d.drawgrid = drawgrid;
        d.drawaxes = drawaxes;
        d.drawlegend = drawlegend;
        d.drawtoplabel = drawtoplabel;
        d.xmlescape = xmlescape;
        d.pdftext = pdftext;
        d.pdfhasimage = pdfhasimage;
        d.pdfimageobject = pdfimageobject;
        return d;
    }();
    return h;
}

Trenderer renderer(otype kind) {
    const int k = static_cast<int>(kind);
    return k >= 0 && k < otypecount ? renderertable()[static_cast<size_t>(k)] : nullptr;
}

void setrenderer(otype kind, Trenderer r) {
    const int k = static_cast<int>(kind);
    if (k >= 0 && k < otypecount)
        renderertable()[static_cast<size_t>(k)] = r;
}

void pdfwriteln(Tgraphfile& file, std::string_view line, long long& offset) {
    file.write(line);
    file.write("\r\n");
    offset += static_cast<long long>(line.size()) + 2;
}

void pdfappend(grcontext*, std::string_view line) {
    contentbuffer.append(line);
    contentbuffer.append("\r\n");
    contentlength += static_cast<long long>(line.size()) + 2;
}

const std::string& pdfcontent() { return contentbuffer; }

namespace {

// The graphs whose picture this thread is drawing, each with whether another draw of it was asked
// for meanwhile (a long draw that polls for a stop lets events run, and a settings window may redraw).
struct Tdrawing {
    grcontext* grc;
    bool again;
};
thread_local std::vector<Tdrawing> drawings;

void drawgraphonce(grcontext* grc) {
    // 1. The images: each Matrix object that shows part of its picture gets an image object.
    int images = 0;
    if (grc->pdf && graphhooks().pdfimageobject && graphhooks().pdfhasimage)
        for (const auto& o : grc->grobjects)
            if (o->otyp == otype::Matrix && graphhooks().pdfhasimage(grc, *o))
                ++images;
    const int N = 6 + images;
    pdfendencoding(); // no codes of an earlier document
    // 2. Numbers are written with "." by the formatting routines themselves: no process-wide
    // separator is switched.
    // 3. Background.
    QImage& bitmap = *grc->bitmap;
    const int W = bitmap.width();
    const int H = bitmap.height();
    Tcanvas canvas(bitmap);
    canvas.setfont(grc->font, grc->fontsize);
    canvas.painter().fillRect(QRectF(0, 0, W, H), Qt::white);
    // 4., 5. Too small or empty range: only the white bitmap.
    if (W < 120 || H < 140)
        return;
    if (grc->xscalestart >= grc->xscaleend || grc->yscalestart >= grc->yscaleend)
        return;
    // The margins for labels that would not fit beside the plot area.
    fitplotarea(grc);
    // 6. Document heads.
    long long offset = 0;
    std::vector<long long> o(static_cast<size_t>(N) + 1, 0);
    if (grc->svg)
        writesvghead(grc, W, H);
    else if (grc->pdf) {
        writepdfhead(grc, W, H, images, N, offset, o);
        contentbuffer.clear();
        contentlength = 0;
    }
    // 7. Frame.
    const QRectF R(plotleft(grc), plottop(grc), plotwidth(grc, W), plotheight(grc, H));
    if (grc->frame) {
        canvas.setstrokecolor(0xFF000000);
        canvas.setfillcolor(grc->framecol);
        std::string filltext = "none";
        if (grc->blue) {
            canvas.fillrect(R);
            filltext = svgcolor(grc->framecol);
        }
        canvas.drawrect(R);
        if (grc->svg)
            grc->svgfile.writeln("<rect width=\"" + inttext(R.width()) + "\" height=\"" + inttext(R.height()) +
                                 "\" x=\"" + inttext(R.left()) + "\" y=\"" + inttext(R.top()) +
                                 "\" stroke=\"black\" fill=\"" + filltext + "\"/>");
        if (grc->pdf) {
            const std::string box = pdfplotbox(grc, W, H);
            if (grc->blue)
                pdfappend(grc, "1 w " + pdfcolor(grc->framecol) + " rg 0 0 0 RG " + box + " re B ");
            else
                pdfappend(grc, "1 w 0 0 0 RG " + box + " re S ");
        }
    }
    // The objects of each layer, the top labels and the Txt objects in their order, found in one
    // pass over the list (neither the de-cluttering nor a renderer changes an object's layer or kind).
    std::array<std::vector<int>, 4> layers;
    std::vector<int> toplabels, texts;
    for (size_t i = 0; i < grc->grobjects.size(); ++i) {
        prefetchobject(grc->grobjects, i + prefetchahead, true);
        const grobject& obj = *grc->grobjects[i];
        if (obj.tag >= 0 && obj.tag <= 3)
            layers[static_cast<size_t>(obj.tag)].push_back(static_cast<int>(i));
        else if (obj.tag == 10 && obj.otyp == otype::Toplabel)
            toplabels.push_back(static_cast<int>(i));
        if (obj.otyp == otype::Txt)
            texts.push_back(static_cast<int>(i));
    }
    // 8. Label de-cluttering.
    if (graphhooks().declutterlabels)
        graphhooks().declutterlabels(grc, canvas, texts);
    // 9., 10. Clip.
    canvas.savestate();
    {
        Tstateguard guard{canvas};
        canvas.setcliprect(grc->frame ? R : QRectF(0, 0, W, H));
        if (grc->svg)
            grc->svgfile.writeln("<g clip-path=\"url(#cliprect)\">");
        if (grc->pdf)
            pdfappend(grc, "q " + pdfplotbox(grc, W, H) + " re W n ");
        // 11. Objects layer by layer, the grid after layer 0.
        const bool stoppable = !grc->svg && !grc->pdf;
        bool stopped = false;
        for (int layer = 0; layer <= 3 && !stopped; ++layer) {
            const std::vector<int>& list = layers[static_cast<size_t>(layer)];
            for (size_t k = 0; k < list.size(); ++k) {
                if (stoppable && (k & 255) == 255 && nlstoprequested()) {
                    stopped = true;
                    break;
                }
                if (k + prefetchahead < list.size())
                    prefetchobject(grc->grobjects, static_cast<size_t>(list[k + prefetchahead]));
                if (overframe(grc, *grc->grobjects[static_cast<size_t>(list[k])], R, canvas)) {
                    Tunclipped whole(grc, canvas, W, H);
                    callrenderer(grc, list[k], canvas);
                    whole.end();
                } else {
                    callrenderer(grc, list[k], canvas);
                }
            }
            if (layer == 0 && grc->grid && graphhooks().drawgrid) {
                canvas.resetstroke();
                graphhooks().drawgrid(grc, canvas);
            }
        }
        // 12. The clip ends.
        guard.active = false;
        canvas.restorestate();
    }
    // 13.
    if (grc->svg)
        grc->svgfile.writeln("</g>");
    if (grc->pdf)
        pdfappend(grc, "Q ");
    // 14. Axes and legend.
    if (grc->axes && graphhooks().drawaxes) {
        canvas.resetstroke();
        graphhooks().drawaxes(grc, canvas);
    }
    if (grc->legend && graphhooks().drawlegend) {
        canvas.resetstroke();
        graphhooks().drawlegend(grc, canvas);
    }
    // 15. Top labels.
    if (graphhooks().drawtoplabel)
        for (const int i : toplabels) {
            canvas.resetstroke();
            graphhooks().drawtoplabel(grc, i, canvas, 0);
        }
    // 16. Title.
    if (!grc->title.isEmpty() && !grc->legend) {
        const QSizeF ts = canvas.textsize(grc->title);
        const double tw = ts.width(), th = ts.height();
        canvas.filltext(QRectF(W / 2.0 - tw / 2, 35 - th / 2, tw, th), grc->title, Qt::AlignCenter);
        if (grc->svg && graphhooks().xmlescape)
            grc->svgfile.writeln("<text x=\"" + num(W / 2.0) + "\" y=\"45\" font-size=\"" + num(grc->fontsize) +
                                 "\" text-anchor=\"middle\" fill=\"black\" font-family=\"Arial\">" +
                                 graphhooks().xmlescape(grc->title) + "</text>");
        if (grc->pdf && graphhooks().pdftext)
            graphhooks().pdftext(grc, grc->title, 0xFF000000, W / 2.0 - tw / 2, H - 45, grc->fontsize);
    }
    // 17. The scene ends with the canvas; 18. document tails.
    if (grc->svg)
        grc->svgfile.writeln("</svg>");
    else if (grc->pdf) {
        writepdftail(grc, N, offset, o);
        pdfendencoding();
    }
    canvas.painter().end();
    // 19. Thumbnail.
    grc->thumbnail = makethumbnail(bitmap);
}

} // namespace

void drawgraph(grcontext* grc) {
    const auto under =
        std::find_if(drawings.begin(), drawings.end(), [grc](const Tdrawing& d) { return d.grc == grc; });
    if (under != drawings.end()) {
        if (!grc->svg && !grc->pdf) {
            // the picture is drawn once more when the draw under way ends
            under->again = true;
            return;
        }
        // a document is written now; its picture goes into a bitmap of its own, not into the one
        // being painted
        QImage* const shown = grc->bitmap;
        QImage aside(shown->size(), shown->format());
        grc->bitmap = &aside;
        try {
            drawgraphonce(grc);
        } catch (...) {
            grc->bitmap = shown;
            throw;
        }
        grc->bitmap = shown;
        return;
    }
    const size_t index = drawings.size();
    drawings.push_back({grc, false});
    struct Tdone {
        ~Tdone() { drawings.pop_back(); }
    } done;
    do {
        drawings[index].again = false;
        drawgraphonce(grc);
    } while (drawings[index].again);
}

namespace {

bool savegraph(grcontext* grc, const QString& filename, QString& error, bool pdf) {
    Tgraphfile& f = pdf ? grc->pdffile : grc->svgfile;
    if (!f.open(filename, error))
        return false;
    bool& flag = pdf ? grc->pdf : grc->svg;
    flag = true;
    try {
        drawgraph(grc);
        flag = false;
        f.close();
    } catch (const EInOutError& e) {
        flag = false;
        f.discard();
        error = QStringLiteral("Cannot write file \"%1\". %2")
                    .arg(QDir::toNativeSeparators(filename), QString::fromStdString(e.what()));
        return false;
    } catch (...) {
        flag = false;
        f.discard();
        throw;
    }
    return true;
}

} // namespace

bool savegraphsvg(grcontext* grc, const QString& filename, QString& error) {
    return savegraph(grc, filename, error, false);
}

bool savegraphpdf(grcontext* grc, const QString& filename, QString& error) {
    return savegraph(grc, filename, error, true);
}

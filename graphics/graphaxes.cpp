#include "graphics/graphaxes.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <QImage>

#include "graphics/colormap.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphformat.h"
#include "graphics/graphlegend.h"
#include "graphics/graphmodel.h"
#include "graphics/graphrender.h"
#include "graphics/graphscale.h"
#include "graphics/graphtext.h"
#include "graphics/graphticks.h"

namespace {

constexpr TAlphaColor black = 0xFF000000;

std::string n(double v) { return fmtg(v); }
std::string p(double v) { return pdfnum(v); }

// How close to the picture's edge a label moved inwards comes.
constexpr double edgegap = 2;

// Where drawaxes starts an x category name turned by the angle (degrees) at the column xi below
// the plot area's bottom.
QPointF turnedstart(double xi, double bottom, const QSizeF& ts, double degrees) {
    const double a = degrees * M_PI / 180;
    return {xi - 8 - std::cos(a) * ts.width() / 2, bottom + 3 + std::sin(a) * ts.width()};
}

// Where centred axes cross, in pixels: at the origin, or, where the origin lies outside the
// plotted range, at the nearest edge of the plot area. Where it lies right of the range the
// vertical axis's labels stand right of it, where it lies above, the horizontal axis's labels
// stand above it: outside the plot area, as on every axis at an edge.
struct Tcross {
    double x0, y0;
    bool labelsright, labelsabove;
};
Tcross axescross(const grcontext* grc) {
    const double L = plotleft(grc), R = L + grc->width, T = plottop(grc), B = T + grc->height;
    const double x = (0 - grc->xscalestart) * grc->scalex + L, y = B - (0 - grc->yscalestart) * grc->scaley;
    Tcross c{std::isfinite(x) ? std::clamp(x, L, std::max(L, R)) : L,
             std::isfinite(y) ? std::clamp(y, T, std::max(T, B)) : B, 0 > grc->xscaleend, 0 > grc->yscaleend};
    // Inside the range the origin keeps its own pixel.
    if (grc->xscalestart <= 0 && 0 <= grc->xscaleend)
        c.x0 = x;
    if (grc->yscalestart <= 0 && 0 <= grc->yscaleend)
        c.y0 = y;
    return c;
}

struct Taxes {
    grcontext* grc;
    Tcanvas& canvas;
    double W, H, fs;
    // The plot area's left and right edges and its bottom.
    double L = plotleft(grc), R = plotright(grc, W), B = plotbottom(grc, H);

    double X(double v) const { return (v - grc->xscalestart) * grc->scalex + L; }
    double Y(double v) const { return B - (v - grc->yscalestart) * grc->scaley; }

    void axisline(double x1, double y1, double x2, double y2, bool pdfline = true) {
        canvas.drawline({x1, y1}, {x2, y2});
        if (grc->svg)
            grc->svgfile.writeln("<line x1=\"" + n(x1) + "\" y1=\"" + n(y1) + "\" x2=\"" + n(x2) + "\" y2=\"" + n(y2) +
                                 "\" stroke-width=\"1\" stroke=\"black\"/>");
        if (grc->pdf && pdfline)
            pdfappend(grc, "0 0 0 RG 1 w " + p(x1) + " " + p(H - y1) + " m " + p(x2) + " " + p(H - y2) + " l S ");
    }

    // Places a text centred in the rectangle (left, top, right, bottom).
    void place(const QString& text, double left, double top, double right, double bottom) {
        canvas.filltext(QRectF(QPointF(left, top), QPointF(right, bottom)), text, Qt::AlignCenter);
    }

    // Tick-label and title form (anchor "middle" or "end").
    void ticktext(double x, double y, const std::string& anchor, const QString& text) {
        if (grc->svg)
            grc->svgfile.writeln("<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" font-size=\"" + n(fs) +
                                 "\" text-anchor=\"" + anchor + "\" fill=\"black\" font-family=\"Arial\">" +
                                 xmlescape(text) + "</text>");
    }

    // Label form; anchorpiece is the text after the fill colour.
    void labeltext(double x, double y, const std::string& anchorpiece, const QString& text) {
        if (grc->svg)
            grc->svgfile.writeln("<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" font-size=\"" + n(fs) + "\" fill=\"" +
                                 svgcolor(canvas.fillcolor()) + anchorpiece + xmlescape(text) + "</text>");
    }

    void pdfat(const QString& text, TAlphaColor colour, double x, double y) {
        if (grc->pdf)
            pdftext(grc, text, colour, x, y, grc->fontsize);
    }

    void colourbar();
    void ternarylabels();
    void categorylabels(const Taxeslayout& layout);
    void horizontalaxis(const Taxeslayout& layout);
    void verticalaxis(const Taxeslayout& layout);
};

const std::string leading = "\" font-family=\"Arial\" text-anchor=\"leading\">";
const std::string middle = "\" font-family=\"Arial\" text-anchor=\"middle\">";
const std::string end = "\" font-family=\"Arial\" text-anchor=\"end\">";
const std::string noanchor = "\" font-family=\"Arial\">";

void Taxes::colourbar() {
    const double L = (H - 140) / 3;
    const double yc = (H + L) / 2;
    const double lo = grc->colorscalemin, hi = grc->colorscalemax;
    const struct {
        double value, row;
    } labels[4] = {{lo, yc}, {hi / 3 + 2 * lo / 3, yc - L / 3}, {2 * hi / 3 + lo / 3, yc - 2 * L / 3}, {hi, yc - L}};
    for (const auto& l : labels) {
        const QString text = QString::fromStdString(fmtg(l.value, 3, 2));
        const QSizeF ts = canvas.textsize(text);
        place(text, R + 18, l.row - ts.height() / 2, R + 18 + ts.width(), l.row + ts.height() / 2);
        labeltext(R + 18, l.row + 3, leading, text);
        pdfat(text, black, R + 18, H - l.row - 3);
    }
    const int count = L > 0 ? static_cast<int>(L) : 0;
    for (int i = 1; i <= count; ++i) {
        const TAlphaColor k = colormap(grc, lo + (hi - lo) * (i - 1) / L);
        canvas.setstrokecolor(k);
        canvas.drawline({R + 5, yc - i}, {R + 15, yc - i});
        if (grc->svg)
            grc->svgfile.writeln("<line x1=\"" + n(R + 5) + "\" y1=\"" + n(yc - i) + "\" x2=\"" + n(R + 15) +
                                 "\" y2=\"" + n(yc - i) + "\" stroke-width=\"2.2\" stroke=\"" + svgcolor(k) + "\"/>");
        if (grc->pdf)
            pdfappend(grc, pdfcolor(k) + " RG 2.0 w " + p(R + 5) + " " + p(H - yc + i) + " m " + p(R + 15) + " " +
                               p(H - yc + i) + " l S ");
    }
    canvas.setstrokecolor(black);
}

void Taxes::ternarylabels() {
    const TAlphaColor fill = canvas.fillcolor();
    const QString* texts[3] = {&grc->ternarylabel1, &grc->ternarylabel2, &grc->ternarylabel3};
    // The top label stands centred over the top corner, the others beside the bottom corners, each
    // moved inwards where it would leave the picture; where even then they do not fit (or the two
    // bottom ones run into each other), all three take a smaller size.
    const double xc = (L + R) / 2, b = 74 + 0.1 * grc->scaley;
    double size = fs;
    // The left end of a label of width w that starts at x, moved inwards where it would leave the
    // picture.
    const auto inside = [this](double x, double w) {
        if (x < 0)
            return edgegap;
        if (x + w > W)
            return std::max(edgegap, W - edgegap - w);
        return x;
    };
    QSizeF ts[3];
    double left[3];
    for (;;) {
        for (int k = 0; k < 3; ++k)
            ts[k] = canvas.textsize(*texts[k]);
        left[0] = inside(xc - ts[0].width() / 2, ts[0].width());
        left[1] = inside(L - ts[1].width(), ts[1].width());
        left[2] = inside(R, ts[2].width());
        const bool fits = ts[0].width() <= W - 2 * edgegap && ts[1].width() <= W - 2 * edgegap &&
                          ts[2].width() <= W - 2 * edgegap && left[1] + ts[1].width() + 2 * edgegap <= left[2];
        if (fits || size <= 4)
            break;
        size = std::floor(size * 0.9);
        canvas.setfont(grc->font, size);
    }
    const auto svglabel = [&](double x, double y, const std::string& anchorpiece, const QString& text) {
        if (grc->svg)
            grc->svgfile.writeln("<text x=\"" + n(x) + "\" y=\"" + n(y) + "\" font-size=\"" + n(size) + "\" fill=\"" +
                                 svgcolor(fill) + anchorpiece + xmlescape(text) + "</text>");
    };
    const auto pdflabel = [&](const QString& text, double x, double y) {
        if (grc->pdf)
            pdftext(grc, text, fill, x, y, static_cast<float>(size));
    };
    // Where a label stays in place its anchor is the corner itself.
    const bool moved[3] = {left[0] != xc - ts[0].width() / 2, left[1] != L - ts[1].width(), left[2] != R};
    place(*texts[0], left[0], b - ts[0].height(), left[0] + ts[0].width(), b);
    svglabel(moved[0] ? left[0] + ts[0].width() / 2 : xc, b, middle, *texts[0]);
    pdflabel(*texts[0], left[0], H - b);
    place(*texts[1], left[1], B, left[1] + ts[1].width(), B + ts[1].height());
    svglabel(moved[1] ? left[1] + ts[1].width() : L, B + 3, end, *texts[1]);
    pdflabel(*texts[1], left[1], H - B - 3);
    place(*texts[2], left[2], B, left[2] + ts[2].width(), B + ts[2].height());
    svglabel(left[2], B + 3, noanchor, *texts[2]);
    pdflabel(*texts[2], left[2], H - B - 3);
    if (size != fs)
        canvas.setfont(grc->font, fs);
}

void Taxes::categorylabels(const Taxeslayout& layout) {
    const TAlphaColor fill = canvas.fillcolor();
    for (const Taxistick& t : layout.xcategories) {
        if (!t.shown)
            continue;
        const QSizeF ts = canvas.textsize(t.label);
        if (grc->flipaxes) {
            const double yi = t.pixel;
            place(t.label, L - 3 - ts.width(), yi - 7, L - 3, yi - 7 + ts.height());
            // The base line where the canvas has it, as for the names of the y axis.
            labeltext(L - 3, yi + 3, end, t.label);
            pdfat(t.label, fill, L - 3 - ts.width(), H - yi + 7 - ts.height());
        } else {
            const QPointF at = turnedstart(t.pixel, B, ts, grc->vertfontrotation);
            drawrottext(grc, canvas, t.label, at.x(), at.y(), -grc->vertfontrotation);
        }
    }
    for (const Taxistick& t : layout.ycategories) {
        if (!t.shown)
            continue;
        const QSizeF ts = canvas.textsize(t.label);
        const double yi = t.pixel;
        place(t.label, L - 3 - ts.width(), yi - 7, L - 3, yi - 7 + ts.height());
        labeltext(L - 3, yi + 3, end, t.label);
        pdfat(t.label, fill, L - 3 - ts.width(), H - yi + 9 - ts.height());
    }
}

void Taxes::horizontalaxis(const Taxeslayout& layout) {
    const Tcross cross = axescross(grc);
    const double y0 = cross.y0, mark = cross.labelsabove ? -5 : 5;
    for (const Taxistick& t : layout.xticks) {
        const double px = t.pixel;
        if (!grc->centerAx)
            axisline(px, B, px, B + 5);
        else
            axisline(px, y0, px, y0 + mark);
        if (!t.shown)
            continue;
        canvas.filltext(t.box, t.label, Qt::AlignCenter);
        if (!grc->centerAx) {
            ticktext(px, B + 16, "middle", t.label);
            pdfat(t.label, black, t.box.left(), H - B - 16);
        } else {
            // The base line 9 below the top of the label's box (16 below the axis).
            ticktext(px, t.box.top() + 9, "middle", t.label);
            pdfat(t.label, black, t.box.left(), H - t.box.top() - 9);
        }
    }
    // The title, moved down by shift where it would run into the labels.
    const QRectF& box = layout.xtitlebox;
    const double shift = box.top() - (B + 25);
    canvas.filltext(box, layout.xtitle, Qt::AlignCenter);
    ticktext(W / 2, B + 35 + shift, "middle", layout.xtitle);
    pdfat(layout.xtitle, black, box.left(), H - B - 35 - shift);
}

void Taxes::verticalaxis(const Taxeslayout& layout) {
    const Tcross cross = axescross(grc);
    const double x0 = cross.x0, mark = cross.labelsright ? 5 : -5;
    for (const Taxistick& t : layout.yticks) {
        const double py = t.pixel;
        if (!grc->centerAx) {
            axisline(L - 5, py, L, py);
            canvas.filltext(t.box, t.label, Qt::AlignCenter);
            ticktext(L - 8, py + 4, "end", t.label);
        } else {
            axisline(std::min(x0, x0 + mark), py, std::max(x0, x0 + mark), py);
            if (!t.shown)
                continue;
            canvas.filltext(t.box, t.label, Qt::AlignCenter);
            // Right-aligned 1 pixel inside the label's box (8 left of the axis).
            ticktext(t.box.right() - 1, py + 4, "end", t.label);
        }
        pdfat(t.label, black, t.box.left(), H - py - 4);
    }
    const QString& title = layout.ytitle;
    const QRectF& box = layout.ytitlebox;
    if (layout.ytitlelevel) {
        // Level above the axis, 10 pixels from the top of its box to the base line, as the
        // horizontal title.
        canvas.filltext(box, title, Qt::AlignCenter);
        ticktext(box.left() + canvas.textwidth(title) / 2, box.top() + 10, "middle", title);
        pdfat(title, black, box.left(), H - box.top() - 10);
    } else {
        drawrottext(grc, canvas, title, box.left(), (H + canvas.textwidth(title)) / 2, -90);
    }
}

// Space between a title moved out of the way and the labels it would have run into.
constexpr double titlegap = 1;

// Whether the graph draws a legend with at least one entry.
bool haslegend(const grcontext* grc) {
    return grc->legend && grc->legendstringlist && !grc->legendstringlist->isEmpty();
}

// The vertical axis's title: the y axis's, or the x axis's on flipped axes.
const QString& verticaltitle(const grcontext* grc) { return grc->flipaxes ? grc->xlabeltext : grc->ylabeltext; }

using Tmeasure = std::function<QSizeF(const QString&)>;

// Labels closer than half their height read as one: they count as running into each other.
double labelgap(const Taxistick& t) { return t.box.height() / 2; }

// Whether a label runs into the next one shown after it.
using Tcrowded = std::function<bool(const Taxistick& previous, const Taxistick& next)>;

// Labels in their order along an axis, every other one (then every fourth, ...) left out while
// neighbours run into each other. index[i] counts the steps of label i from 0, so that the labels
// kept stand at round multiples of the step.
void thinlabels(std::vector<Taxistick>& ticks, const std::vector<long long>& index, const Tcrowded& crowded) {
    const auto overlapping = [&ticks, &crowded] {
        const Taxistick* previous = nullptr;
        for (const Taxistick& t : ticks) {
            if (!t.shown)
                continue;
            if (previous && crowded(*previous, t))
                return true;
            previous = &t;
        }
        return false;
    };
    // Two consecutive multiples of k / 2 hold a multiple of k: some label always stays.
    for (long long k = 2; k <= (1LL << 40) && overlapping(); k *= 2)
        for (size_t i = 0; i < ticks.size(); ++i)
            ticks[i].shown = (index[i] % k + k) % k == 0;
}

// A tick at rounding distance from zero (a millionth of a step) is zero.
double tickvalue(double t, double step, double zero) {
    return std::fabs(t) < zero || std::fabs(t) < step * 1e-6 ? 0 : t;
}

// The tick format's labels of the ticks' values, `step` apart, told apart where they would read
// the same.
std::vector<std::string> distinctticklabels(const std::vector<Taxistick>& ticks, double step, int decimals,
                                            bool exponent) {
    std::vector<double> values;
    for (const Taxistick& t : ticks)
        values.push_back(t.value);
    return distinctlabels(values, step, [decimals, exponent](double v, int extra) {
        return extra == 0 ? ticklabel(v, decimals, exponent)
               : exponent ? fmtexp(v, decimals + 1 + extra, 2)
                          : fmtfixed(v, decimals + extra, 7 + extra);
    });
}

void horizontalticks(grcontext* grc, double H, const Tmeasure& measure, std::vector<Taxistick>& ticks) {
    double first = 0, step = 0, last = 0;
    int d = 0;
    bool exponent = false;
    if (!axisticks(grc->mintick, grc->xscalestart, grc->xscaleend, first, step, last, d, exponent))
        return;
    const double L = plotleft(grc), B = plotbottom(grc, H);
    const auto X = [grc, L](double v) { return (v - grc->xscalestart) * grc->scalex + L; };
    const Tcross cross = axescross(grc);
    std::vector<long long> index;
    const double base = std::round(first / step);
    long long k = 0;
    for (double t = first; t < last; t += step, ++k) {
        double v = tickvalue(t, step, 1e-10);
        if (v < grc->xscalestart || v > grc->xscaleend)
            continue;
        const double px = X(v);
        if (grc->flipaxes && grc->absolutey)
            v = std::fabs(v);
        // Centred axes leave out the label where they cross (also one within rounding of zero).
        if (grc->centerAx && (v == 0 || std::fabs(t) < step * 1e-6))
            continue;
        Taxistick tick;
        tick.value = v;
        tick.pixel = px;
        ticks.push_back(tick);
        index.push_back(static_cast<long long>(base) + k);
    }
    const std::vector<std::string> labels = distinctticklabels(ticks, step, d, exponent);
    for (size_t i = 0; i < ticks.size(); ++i) {
        Taxistick& tick = ticks[i];
        tick.label = QString::fromStdString(grc->logx ? powerlabel(10, tick.value, d) : labels[i]);
        const QSizeF ts = measure(tick.label);
        const double top = !grc->centerAx ? B + 5 : cross.labelsabove ? cross.y0 - 7 - ts.height() : cross.y0 + 7;
        const double px = tick.pixel;
        tick.box = QRectF(QPointF(px - ts.width() / 2, top), QPointF(px + ts.width() / 2, top + ts.height()));
    }
    thinlabels(ticks, index, [](const Taxistick& previous, const Taxistick& next) {
        return previous.box.right() + labelgap(previous) > next.box.left();
    });
}

void verticalticks(grcontext* grc, double H, const Tmeasure& measure, std::vector<Taxistick>& ticks) {
    double first = 0, step = 0, last = 0;
    int d = 0;
    bool exponent = false;
    if (!axisticks(grc->mintick2, grc->yscalestart, grc->yscaleend, first, step, last, d, exponent))
        return;
    const double L = plotleft(grc), B = plotbottom(grc, H);
    const Tcross cross = axescross(grc);
    for (double t = first; t < last; t += step) {
        double v = tickvalue(t, step, 1e-20);
        if (v < grc->yscalestart || v > grc->yscaleend)
            continue;
        const double py = B - (v - grc->yscalestart) * grc->scaley;
        if (grc->negativey)
            v = -v;
        if (grc->absolutey)
            v = std::fabs(v);
        if (grc->centerAx && (v == 0 || std::fabs(t) < step * 1e-6))
            continue;
        Taxistick tick;
        tick.value = v;
        tick.pixel = py;
        ticks.push_back(tick);
    }
    const std::vector<std::string> labels = distinctticklabels(ticks, step, d, exponent);
    for (size_t i = 0; i < ticks.size(); ++i) {
        Taxistick& tick = ticks[i];
        const double v = tick.value, py = tick.pixel;
        std::string label = labels[i];
        if (grc->logy)
            label = powerlabel(10, v, d);
        if (grc->linearizey)
            label = powerlabel(2, v, d);
        tick.label = QString::fromStdString(label);
        const QSizeF ts = measure(tick.label);
        const double right = !grc->centerAx ? L - 7 : cross.labelsright ? cross.x0 + 7 + ts.width() : cross.x0 - 7;
        tick.box = QRectF(QPointF(right - ts.width(), py - ts.height() / 2), QPointF(right, py + ts.height() / 2));
    }
}

// The label list entry i - 1 cut to 20 characters; false when the list has no such entry.
bool categorytext(const QStringList* list, int i, QString& text) {
    if (!list || i - 1 >= list->size())
        return false;
    text = list->at(i - 1).left(20);
    return true;
}

// The category names of the x axis (turned below the plot area, or beside it with flipaxes) and of
// the y axis, each where drawaxes puts it: a name that leaves the picture even so (its margin could
// not grow enough) is shortened to end in an ellipsis, and crowded names are thinned.
void categorylayout(grcontext* grc, double H, const Tmeasure& measure, Taxeslayout& l) {
    const double L = plotleft(grc), B = plotbottom(grc, H);
    const auto X = [grc, L](double v) { return (v - grc->xscalestart) * grc->scalex + L; };
    const auto Y = [grc, B](double v) { return B - (v - grc->yscalestart) * grc->scaley; };
    const bool turned = !grc->flipaxes;
    const double degrees = grc->vertfontrotation;
    // The name's box at its place along the axis.
    const auto boxof = [&](bool xaxis, double pixel, const QSizeF& ts) {
        if (xaxis && turned)
            return turnedbox(turnedstart(pixel, B, ts, degrees), ts, degrees);
        return QRectF(QPointF(L - 3 - ts.width(), pixel - 7), QPointF(L - 3, pixel - 7 + ts.height()));
    };
    const auto names = [&](bool xaxis, std::vector<Taxistick>& out) {
        const QStringList* list = xaxis ? grc->xlabelstringlist.get() : grc->ylabelstringlist.get();
        const int count = xaxis ? grc->M : grc->N;
        double th = 0;
        for (int i = 1; i <= count; ++i) {
            Taxistick t;
            if (!categorytext(list, i, t.label))
                break;
            t.value = i;
            t.pixel =
                xaxis ? (turned ? X(i + grc->xlabeloffset) : Y(i + grc->xlabeloffset)) : Y(1 - i + grc->xlabeloffset);
            QSizeF ts = measure(t.label);
            t.box = boxof(xaxis, t.pixel, ts);
            th = ts.height();
            const QString whole = t.label;
            for (qsizetype k = whole.size() - 1; k >= 0 && (t.box.left() < 0 || t.box.bottom() > H); --k) {
                t.label = whole.left(k) + QChar(0x2026);
                ts = measure(t.label);
                t.box = boxof(xaxis, t.pixel, ts);
            }
            out.push_back(t);
        }
        std::vector<long long> index(out.size());
        for (size_t i = 0; i < index.size(); ++i)
            index[i] = static_cast<long long>(i);
        // Names closer than half their height read as one.
        const double gap = th / 2;
        thinlabels(out, index, [gap](const Taxistick& previous, const Taxistick& next) {
            return previous.box.adjusted(-gap, -gap, gap, gap).intersects(next.box);
        });
    };
    if (grc->xlabels)
        names(true, l.xcategories);
    if (grc->ylabels)
        names(false, l.ycategories);
}

// The characters a shortened name of a data point keeps at least (before its ellipsis).
constexpr qsizetype pointlabelkept = 4;

// How far apart two boxes are (0 where they meet).
double boxdistance(const QRectF& a, const QRectF& b) {
    const double dx = std::max({0.0, a.left() - b.right(), b.left() - a.right()});
    const double dy = std::max({0.0, a.top() - b.bottom(), b.top() - a.bottom()});
    return std::hypot(dx, dy);
}

// Centred axes run through the plot area, where the data's labels stand and where the two axes'
// labels meet near the origin: the de-cluttering moves the data's labels off the tick labels where
// it can, and a tick label that would still run into a label of the data, or an x tick label into
// a y tick label, is left out (its tick mark stays). Each axis keeps at least two labels all the
// same, those farthest from the others, so that its scale can be read.
void keepcentredlabelsapart(const grcontext* grc, double W, double H, const Tmeasure& measure, Taxeslayout& l) {
    std::vector<QRectF> taken;
    for (const auto& o : grc->grobjects) {
        Tlabelplace at;
        if (labelplace(grc, *o, W, H, measure, at))
            taken.push_back(at.box);
    }
    const auto apart = [&taken](std::vector<Taxistick>& ticks) {
        std::vector<size_t> left;
        size_t shown = 0;
        for (size_t i = 0; i < ticks.size(); ++i) {
            Taxistick& t = ticks[i];
            if (!t.shown)
                continue;
            t.shown = std::none_of(taken.begin(), taken.end(), [&t](const QRectF& r) { return r.intersects(t.box); });
            if (t.shown)
                ++shown;
            else
                left.push_back(i);
        }
        const auto clearance = [&taken](const QRectF& box) {
            double d = std::numeric_limits<double>::infinity();
            for (const QRectF& r : taken)
                d = std::min(d, boxdistance(r, box));
            return d;
        };
        for (; shown < 2 && !left.empty(); ++shown) {
            const auto best = std::max_element(left.begin(), left.end(), [&](size_t a, size_t b) {
                return clearance(ticks[a].box) < clearance(ticks[b].box);
            });
            ticks[*best].shown = true;
            left.erase(best);
        }
    };
    apart(l.yticks);
    for (const Taxistick& t : l.yticks)
        if (t.shown)
            taken.push_back(t.box);
    apart(l.xticks);
}

Taxeslayout buildlayout(grcontext* grc, double W, double H, const Tmeasure& measure, bool keepapart = true) {
    Taxeslayout l;
    if (grc->ternary)
        return l;
    categorylayout(grc, H, measure, l);
    l.horizontal = (!grc->xlabels || grc->flipaxes) && !grc->nohorizaxis;
    l.vertical = (!grc->xlabels || !grc->flipaxes) && !grc->ylabels;
    if (l.horizontal) {
        horizontalticks(grc, H, measure, l.xticks);
        l.xtitle = grc->flipaxes ? grc->ylabeltext : grc->xlabeltext;
        const QSizeF ts = measure(l.xtitle);
        double top = plotbottom(grc, H) + 25;
        QRectF box(QPointF(W / 2 - ts.width() / 2, top), QPointF(W / 2 + ts.width() / 2, top + ts.height()));
        double below = top;
        for (const Taxistick& t : l.xticks)
            if (t.shown && t.box.intersects(box))
                below = std::max(below, t.box.bottom() + titlegap);
        if (below > top) {
            top = below;
            box = QRectF(QPointF(W / 2 - ts.width() / 2, top), QPointF(W / 2 + ts.width() / 2, top + ts.height()));
        }
        l.xtitlebox = box;
    }
    if (l.vertical) {
        verticalticks(grc, H, measure, l.yticks);
        l.ytitle = verticaltitle(grc);
        const QSizeF ts = measure(l.ytitle);
        const double tw = ts.width(), th = ts.height();
        // Reading upwards: th wide and tw high, 10 pixels from the left edge.
        const auto upright = [&](double x) { return QRectF(QPointF(x, (H - tw) / 2), QPointF(x + th, (H + tw) / 2)); };
        l.ytitlebox = upright(10);
        bool clash = false;
        double left = W, top = plottop(grc) - th / 2;
        for (const Taxistick& t : l.yticks) {
            clash = clash || t.box.intersects(l.ytitlebox);
            left = std::min(left, t.box.left());
            top = std::min(top, t.box.top());
        }
        if (clash) {
            // Clear of the widest label towards the left edge; failing that, level above the axis
            // over the labels, clear of the highest one.
            const double x = left - titlegap - th;
            if (x >= 0) {
                l.ytitlebox = upright(x);
            } else {
                l.ytitlelevel = true;
                const double x1 = std::max(0.0, left), y1 = top - titlegap - th;
                // Level above the axis it would stand in the band of a legend there, or run into one
                // beside the plot area: it ends before the legend's first entry, shortened.
                double legendstart = W;
                if (haslegend(grc))
                    for (const Tlegendentry& e :
                         legendlayout(
                             *grc->legendstringlist, W, H, [&measure](const QString& t) { return measure(t).width(); },
                             grc->extralegend, grc->colorscale && grc->axes)
                             .entries)
                        legendstart = std::min(legendstart, e.x);
                const QString whole = l.ytitle;
                double w = tw;
                for (qsizetype k = whole.size() - 1; haslegend(grc) && k >= 0 && x1 + w > legendstart - titlegap; --k) {
                    l.ytitle = whole.left(k) + QChar(0x2026);
                    w = measure(l.ytitle).width();
                }
                l.ytitlebox = QRectF(QPointF(x1, y1), QPointF(x1 + w, y1 + th));
            }
        }
    }
    if (grc->centerAx && keepapart)
        keepcentredlabelsapart(grc, W, H, measure, l);
    return l;
}

// The pixels by which the plot area's right edge (from left edge L, side more left for a legend
// beside it) moves left so that the labels in its right half, which stand 4 pixels right of their
// points where nothing crowds them, end 2 pixels before `right` (the picture's edge, or the
// legend's; names at the ends of curves, say). Names of data points take no room where they fit
// left of their points, and otherwise only what their first characters need.
int labelroom(const grcontext* grc, double W, double L, const Tmeasure& measure, double side, double right) {
    const double xs = grc->xscalestart, xe = grc->xscaleend, span = W - 60 - L - side;
    if (!(xe > xs) || !(span > 0))
        return 0;
    double need = 0;
    for (const auto& o : grc->grobjects) {
        double x, y;
        if (!txtanchor(grc, *o, x, y))
            continue;
        const double f = (x - xs) / (xe - xs);
        // Glyphs are narrower than twice the font's size: most labels need no measuring.
        const double px = L + f * span, room = right - edgegap - px - 4;
        if (f < 0.5 || 2.0 * grc->fontsize * static_cast<double>(o->text.size()) <= room)
            continue;
        double w = measure(o->text).width();
        if (o->pin == pointlabelpin) {
            // The name of a data point stands left of its point where it fits there (the
            // de-cluttering moves it); one that fits on neither side is shortened, and needs room
            // only for its first characters, so that it still says which point it names.
            if (px - 4 - w >= edgegap)
                continue;
            if (o->text.size() > pointlabelkept)
                w = measure(o->text.left(pointlabelkept) + QChar(0x2026)).width();
        }
        // Positions are whole pixels: one more.
        const double over = w + 1 - room;
        if (over > 0)
            need = std::max(need, over / f);
    }
    return static_cast<int>(std::ceil(need));
}

Tplotmargins margins(grcontext* grc, double W, double H, const Tmeasure& measure) {
    Tplotmargins m;
    if (!grc->axes)
        return m;
    // need: how far the widest label reaches past the picture's edge.
    const auto extra = [](double need) { return need > 0 ? static_cast<int>(std::ceil(need) + edgegap) : 0; };
    // Names above the plot area (the leaves of a tree) reaching past the picture's top edge where
    // the plot area starts at its usual place.
    double above = 0;
    for (const auto& o : grc->grobjects)
        if (o->otyp == otype::Toplabel && o->tag == 10)
            above = std::max(above, grc->extratop - toplabelplace(grc, *o, W, 0, measure, false).box.top());
    m.top = extra(above);
    if (grc->colorscale) {
        // The labels start 18 pixels right of the plot area, 42 from the picture's edge.
        const double lo = grc->colorscalemin, hi = grc->colorscalemax;
        double need = 0;
        for (double v : {lo, hi / 3 + 2 * lo / 3, 2 * hi / 3 + lo / 3, hi})
            need = std::max(need, measure(QString::fromStdString(fmtg(v, 3, 2))).width() - 42);
        m.right = extra(need);
    }
    if (!grc->ternary) {
        // Vertical tick labels end 53 pixels from the left edge, category names 57.
        double need = 0;
        const bool vertical = (!grc->xlabels || !grc->flipaxes) && !grc->ylabels;
        if (vertical && !grc->centerAx) {
            std::vector<Taxistick> ticks;
            verticalticks(grc, H, measure, ticks);
            // Under a legend the title keeps reading upwards left of the labels (level above the
            // axis it would stand in the legend's band): the room takes it in too.
            const QString& title = verticaltitle(grc);
            const double titleroom = haslegend(grc) && !title.isEmpty() ? titlegap + measure(title).height() : 0;
            for (const Taxistick& t : ticks)
                need = std::max(need, t.box.width() - 53 + titleroom);
        } else if (vertical && (0 < grc->xscalestart || 0 > grc->xscaleend)) {
            // Centred axes crossing outside the range: the vertical one at the left edge has its
            // labels where they always are, the one at the right edge as far right of it (7
            // pixels off, 53 from the picture's edge).
            std::vector<Taxistick> ticks;
            verticalticks(grc, H, measure, ticks);
            double widest = 0;
            for (const Taxistick& t : ticks)
                widest = std::max(widest, t.box.width() - 53);
            if (0 < grc->xscalestart)
                need = std::max(need, widest);
            else
                m.right = std::max(m.right, extra(widest));
        }
        QString text;
        const auto widest = [&](const QStringList* list, int count) {
            for (int i = 1; i <= count && categorytext(list, i, text); ++i)
                need = std::max(need, measure(text).width() - 57);
        };
        if (grc->xlabels && grc->flipaxes)
            widest(grc->xlabelstringlist.get(), grc->M);
        if (grc->ylabels)
            widest(grc->ylabelstringlist.get(), grc->N);
        m.left = extra(need);
        // Turned x category names hang from 3 pixels below the plot area, which is 70 from the
        // bottom edge.
        if (grc->xlabels && !grc->flipaxes) {
            double below = 0;
            for (int i = 1; i <= grc->M && categorytext(grc->xlabelstringlist.get(), i, text); ++i) {
                const QSizeF ts = measure(text);
                const double degrees = grc->vertfontrotation;
                below = std::max(below, turnedbox(turnedstart(0, 0, ts, degrees), ts, degrees).bottom() - 70);
            }
            m.bottom = extra(below);
        }
    }
    m.right = std::max(m.right, labelroom(grc, W, 60 + m.left, measure, 0, W));
    // The plot area keeps at least half its width and height.
    const int wide = std::max(0, static_cast<int>(W - 120) / 2), high = std::max(0, static_cast<int>(H - 140) / 2);
    m.left = std::min(m.left, wide);
    m.right = std::min(m.right, wide - m.left);
    m.bottom = std::min(m.bottom, high);
    m.top = std::min(m.top, high - m.bottom);
    return m;
}

// The graph's font measured on its bitmap, as the render pass measures.
Tmeasure graphmeasure(const grcontext* grc) {
    const QFont font = makegraphfont(grc->font, grc->fontsize);
    const QImage* device = grc->bitmap;
    return [font, device](const QString& text) { return measuretext(font, text, device); };
}

} // namespace

Taxeslayout axeslayout(grcontext* grc) {
    if (!grc->bitmap)
        return {};
    return buildlayout(grc, grc->bitmap->width(), grc->bitmap->height(), graphmeasure(grc));
}

std::vector<QRectF> centredticklabelboxes(grcontext* grc, double W, double H,
                                          const std::function<QSizeF(const QString&)>& measure) {
    std::vector<QRectF> boxes;
    if (!grc->axes || !grc->centerAx)
        return boxes;
    const Taxeslayout l = buildlayout(grc, W, H, measure, false);
    for (const auto* ticks : {&l.xticks, &l.yticks})
        for (const Taxistick& t : *ticks)
            if (t.shown)
                boxes.push_back(t.box);
    return boxes;
}

Tplotmargins plotmargins(grcontext* grc) {
    if (!grc->bitmap)
        return {};
    const double W = grc->bitmap->width(), H = grc->bitmap->height();
    const Tmeasure measure = graphmeasure(grc);
    Tplotmargins m = margins(grc, W, H, measure);
    if (grc->legend && grc->legendstringlist) {
        // Beside a legend the plot area keeps a third of its usual width.
        const int wide = std::max(0, static_cast<int>(W - 120) * 2 / 3);
        m.legend = legendlayout(
                       *grc->legendstringlist, W, H, [&measure](const QString& t) { return measure(t).width(); },
                       wide - m.left - m.right, grc->colorscale && grc->axes)
                       .side;
        if (m.legend > 0) {
            // Names right of the plot area end before the legend beside it, as far as the plot
            // area keeps its third (beyond, they are shortened).
            const double right = besidelegendleft(W, m.legend, grc->colorscale && grc->axes) - legendclear;
            const int room = labelroom(grc, W, 60 + m.left, measure, m.legend, right);
            m.right = std::max(m.right, std::min(room, wide - m.left - m.legend));
        }
        m.right += m.legend;
    }
    return m;
}

std::string ticklabel(double v, int decimals, bool exponent) {
    return exponent ? fmtexp(v, decimals + 1, 2) : fmtfixed(v, decimals);
}

std::string powerlabel(double base, double v, int decimals) {
    const double value = std::pow(base, v);
    std::string s = fmtfixed(value, decimals);
    if (value == 0 || s.find_first_not_of("-0.") != std::string::npos)
        return s;
    // Reads as zero: enough decimals for the first significant digit (exponent form below 1e-10).
    for (int d = decimals + 1; d <= 10; ++d) {
        s = fmtfixed(value, d);
        if (s.find_first_not_of("-0.") != std::string::npos)
            return s;
    }
    return fmtg(value, 3, 2);
}

void drawaxes(grcontext* grc, Tcanvas& canvas) {
    Taxes a{grc, canvas, static_cast<double>(canvas.width()), static_cast<double>(canvas.height()), grc->fontsize};
    canvas.resetstroke();
    canvas.setstrokecolor(black);
    canvas.setfillcolor(black);
    if (grc->colorscale)
        a.colourbar();
    if (grc->ternary) {
        a.ternarylabels();
        return;
    }
    const double W = a.W, H = a.H, L = a.L, R = a.R, B = a.B, T = plottop(grc);
    if (grc->centerAx) {
        const Tcross cross = axescross(grc);
        const double x0 = cross.x0, y0 = cross.y0;
        a.axisline(x0, T, x0, B, false);
        a.axisline(L, y0, R, y0, false);
        if (grc->pdf)
            pdfappend(grc, "0 0 0 RG 1 w " + p(x0) + " " + p(H - T) + " m " + p(x0) + " " + p(H - B) + " l " + p(L) +
                               " " + p(H - y0) + " m " + p(R) + " " + p(H - y0) + " l S ");
    } else if (!grc->frame) {
        a.axisline(L, T, L, B);
        if (!grc->nohorizaxis)
            a.axisline(L, B, R, B);
    }
    const Taxeslayout layout = buildlayout(grc, W, H, [&canvas](const QString& text) { return canvas.textsize(text); });
    a.categorylabels(layout);
    if (layout.horizontal)
        a.horizontalaxis(layout);
    if (layout.vertical)
        a.verticalaxis(layout);
}

void drawlegend(grcontext* grc, Tcanvas& canvas) {
    const double W = canvas.width(), H = canvas.height();
    canvas.setstrokethickness(5);
    if (!grc->legendstringlist)
        return;
    const Tlegendlayout layout = legendlayout(
        *grc->legendstringlist, W, H, [&canvas](const QString& t) { return canvas.textsize(t).width(); },
        grc->extralegend, grc->colorscale && grc->axes);
    const int count = static_cast<int>(layout.entries.size());
    TAlphaColor palette[24];
    defaultcolors(palette);
    for (int i = 1; i <= count; ++i) {
        const Tlegendentry& e = layout.entries[static_cast<size_t>(i - 1)];
        const double x = e.x, y = e.y;
        // Names without a colour of their own take the default palette's.
        const TAlphaColor colour = i < static_cast<int>(grc->legendcolors.size())
                                       ? grc->legendcolors[static_cast<size_t>(i)]
                                       : palette[(i - 1) % 24];
        canvas.setstrokecolor(colour);
        canvas.drawline({x, y + 6}, {x + 10, y + 6});
        if (grc->svg)
            grc->svgfile.writeln("<line x1=\"" + n(x) + "\" y1=\"" + n(y + 6) + "\" x2=\"" + n(x + 10) + "\" y2=\"" +
                                 n(y + 6) + "\" stroke-width=\"" + n(canvas.strokethickness()) + "\" stroke=\"" +
                                 svgcolor(colour) + "\"/>");
        if (grc->pdf)
            pdfappend(grc, pdfcolor(colour) + " RG " + p(canvas.strokethickness()) + " w " + p(x) + " " + p(H - y - 6) +
                               " m " + p(x + 10) + " " + p(H - y - 6) + " l S ");
        const QString& name = e.name;
        canvas.setfillcolor(black);
        const QSizeF ts = canvas.textsize(name);
        canvas.filltext(
            QRectF(QPointF(x + 15, y + 6 - ts.height() / 2), QPointF(x + 15 + ts.width(), y + 6 + ts.height() / 2)),
            name, Qt::AlignCenter);
        if (grc->svg)
            grc->svgfile.writeln("<text x=\"" + n(x + 15) + "\" y=\"" + n(y + 10) + "\" font-size=\"" +
                                 n(grc->fontsize) + "\" text-anchor=\"leading\" fill=\"black\" font-family=\"Arial\">" +
                                 xmlescape(name) + "</text>");
        if (grc->pdf)
            pdftext(grc, name, black, x + 15, H - y - 10, grc->fontsize);
    }
}

namespace {

// Grid positions of one axis: k * 10^e for k from kfirst to klast; false when the range is too
// narrow (or not finite) to be divided.
bool gridsteps(double start, double end, bool dropend, long long& kfirst, long long& klast, int& e) {
    double u, w;
    int e1, e2;
    mantexp(start, u, e1);
    mantexp(end, w, e2);
    if (!std::isfinite(u) || !std::isfinite(w))
        return false;
    while (e1 < e2) {
        u = u * 0.1;
        e1 = e1 + 1;
    }
    while (e2 < e1) {
        w = w * 0.1;
        e2 = e2 + 1;
    }
    e = e1;
    // Each pass multiplies the span by 10; a span of zero would never reach 2.
    for (int guard = 0; w - u < 2; ++guard) {
        if (!(w > u) || guard > 400)
            return false;
        u = u * 10;
        w = w * 10;
        e = e - 1;
    }
    if (!std::isfinite(u) || !std::isfinite(w))
        return false;
    if (u < 0)
        u = u - 1;
    if (w < 0)
        w = w - 1;
    if (dropend && std::trunc(w) == end)
        w = w - 1;
    kfirst = static_cast<long long>(std::trunc(u + 1));
    klast = static_cast<long long>(std::trunc(w));
    return true;
}

} // namespace

void drawgrid(grcontext* grc, Tcanvas& canvas) {
    if (grc->polargrid)
        return;
    const double W = canvas.width(), H = canvas.height();
    const double L = plotleft(grc), R = plotright(grc, W), T = plottop(grc), B = plotbottom(grc, H);
    canvas.setstrokecolor(0xFF808080);
    canvas.setstrokedash(Qt::DashLine);
    canvas.setstrokethickness(1);
    if (grc->pdf)
        pdfappend(grc, "q ");
    long long k1, k2;
    int e;
    if (gridsteps(grc->xscalestart, grc->xscaleend, false, k1, k2, e))
        for (long long k = k1; k <= k2; ++k) {
            const double px = (k * std::pow(10.0, e) - grc->xscalestart) * grc->scalex + L;
            canvas.drawline({px, T}, {px, B});
            if (grc->svg)
                grc->svgfile.writeln("<line x1=\"" + n(px) + "\" y1=\"" + n(T) + "\" x2=\"" + n(px) + "\" y2=\"" +
                                     n(B) + "\" stroke-width=\"0.75\" stroke=\"gray\" stroke-dasharray=\"5,5\" />");
            if (grc->pdf)
                pdfappend(grc, "[5] 0 d 0.75 w 0.5 0.5 0.5 RG " + p(px) + " " + p(H - T) + " m " + p(px) + " " +
                                   p(H - B) + " l S ");
        }
    if (gridsteps(grc->yscalestart, grc->yscaleend, true, k1, k2, e))
        for (long long k = k1; k <= k2; ++k) {
            const double py = B - (k * std::pow(10.0, e) - grc->yscalestart) * grc->scaley;
            canvas.drawline({L, py}, {R, py});
            if (grc->svg)
                grc->svgfile.writeln("<line x1=\"" + n(L) + "\" y1=\"" + n(py) + "\" x2=\"" + n(R) + "\" y2=\"" +
                                     n(py) + "\" stroke-width=\"0.75\" stroke=\"gray\" stroke-dasharray=\"5,5\" />");
            if (grc->pdf)
                pdfappend(grc, "[5] 0 d 0.75 w 0.5 0.5 0.5 RG " + p(L) + " " + p(H - py) + " m " + p(R) + " " +
                                   p(H - py) + " l S ");
        }
    if (grc->pdf)
        pdfappend(grc, "Q ");
    canvas.setstrokedash(Qt::SolidLine);
}

/*
 * Draws a chart of side-by-side panels, values across and levels down, onto a bitmap and, during
 * an export, also as SVG or PDF text. redrawchart prepares the font, the canvas and the level
 * ticks, then calls redrawgraph per panel, which draws title and axes, sorts the rows by level and
 * passes them to the drawing method of the panel's type. Those methods rely on canvas, metrics and
 * the panel's xstart and xend being set by then. exportdocument sets svgwrite or pdfwrite, and
 * each drawing step appends to the output whose flag is on.
 */
#include "analyses/stratigraphy/stratchart.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QIODevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include "app/document.h"
#include "graphics/graphelide.h"
#include "graphics/graphformat.h"
#include "graphics/graphtext.h"
#include "numlib/stats.h"
#include "platform/numberformat.h"
#include "platform/savefile.h"

namespace {

// Marks a missing number in a column. redrawgraph also starts its search for the smallest value
// from it, and the search for the largest from its negative, so a panel without values ends with
// xstart above xend.
constexpr double chartmissing = 2147483647.0;
constexpr uint32_t chartblack = 0xFF000000u;
// Points of one SVG path element or one PDF point run after the first point.
constexpr size_t firstpartpoints = 30000;
constexpr size_t laterpartpoints = 30001;

// Selects the colours and operators in writepath: a stroked black line, a fill of 0.25 opacity, or
// an opaque fill.
enum Tchartpathkind { chartline, chartsilhouette, chartstacked };

// fromRgba keeps the alpha byte, which the translucent fills of drawsilhouette and drawbars need
// on the bitmap; a QColor constructed directly from the number would be opaque.
QColor chartqcolor(uint32_t argb) { return QColor::fromRgba(argb); }

// Both tests are needed: the missing marker is itself a finite number, and NaN differs from the
// marker.
bool chartpresent(double v) { return std::isfinite(v) && v != chartmissing; }

bool chartfinite(double a, double b) { return std::isfinite(a) && std::isfinite(b); }

std::string chartnum(double v) { return fmtg(v); }
std::string chartpdfnum(double v) { return pdfnum(v); }

} // namespace

// Chooses a round STEP and the limits VALMIN and VALMAX, N - 1 steps apart, for an axis from FMN
// to FMX. For 130 to 240 with N = 5 the raw step 27.5 becomes 50 and the limits become 100 and
// 300. On failure IFAULT stays 1 and the other outputs keep the values the caller put in.
void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT, int& maxdecimals) {
    IFAULT = 1;
    // The negated comparison also rejects NaN, and the test of the difference rejects two finite
    // ends so far apart that their distance overflows.
    if (!(FMN <= FMX) || N < 2 || !std::isfinite(FMN) || !std::isfinite(FMX) || !std::isfinite(FMX - FMN))
        return;
    // Allowed leading factors of a step. They must stay ascending, because the search below takes
    // the first one that is large enough.
    static const double units[7] = {1.0, 1.5, 2.0, 2.5, 5.0, 7.5, 10.0};
    const int nint = N - 1;
    // Only these copies are widened below; the unchanged FMN and FMX decide at the end which ticks
    // count for the decimals.
    double fmn = FMN, fmx = FMX;
    double m = std::fabs(fmx);
    if (m == 0)
        m = 1;
    // A range that is almost a single value is stretched to zero so that a step exists: 250 to 250
    // becomes 0 to 250, -3 to -3 becomes -3 to 0, and 0 to 0 becomes 0 to 1.
    if ((fmx - fmn) / m <= 5e-6) {
        if (fmx < 0)
            fmx = 0;
        else if (fmx == 0)
            fmx = 1;
        else
            fmn = 0;
    }
    double step = (fmx - fmn) / nint;
    // The two loops below would not end for a step of zero or infinity, so both stop here.
    if (!(step > 0) || !std::isfinite(step))
        return;
    // Brings the step into the range from 1 up to 10 to compare it with the units: 27.5 becomes
    // 2.75.
    double s = step;
    while (s < 1)
        s *= 10;
    while (s >= 10)
        s /= 10;
    double u = 10.0;
    // The slack of 1e-4 keeps rounding noise from pushing a step to the next unit: 2.50005 still
    // takes 2.5, while 2.75 takes 5.
    for (double unit : units)
        if (unit >= s - 1e-4) {
            u = unit;
            break;
        }
    // Multiplying by u / s restores the power of ten that the loops removed: 27.5 * 5 / 2.75 = 50.
    step = step * u / s;
    const double range = step * nint;
    // Centres the N - 1 steps on the data, counted in whole steps. For 130 to 240 the range is
    // 200, t = ((370 - 200) / 50 + 1) / 2 = 2.2, j = 2 and valmin = 100.
    const double t = ((fmn + fmx - range) / step + 1) * 0.5;
    double j = std::trunc(t - 1e-4);
    // trunc rounds towards zero, so a negative t needs one step less to round downwards: t = -0.3
    // gives j = -1.
    if (t < 0)
        j -= 1;
    double valmin = j * step;
    // Data without negative values start at zero when the steps still reach the largest value: 0
    // to 87 in four steps of 25 gives 0 to 100.
    if (fmn >= 0 && range >= fmx)
        valmin = 0;
    double valmax = valmin + range;
    // The mirrored case: data without positive values end at zero when the steps reach down to the
    // smallest one.
    if (fmx <= 0 && -fmn <= range) {
        valmax = 0;
        valmin = -range;
    }
    // No output but IFAULT is assigned before this point, which is what lets a caller keep its
    // former ticks after a failure.
    IFAULT = 0;
    VALMIN = valmin;
    STEP = step;
    VALMAX = valmax;
    maxdecimals = 0;
    // Finds the decimals the labels need, so that all of them can be printed alike. Ticks outside
    // FMN to FMX are passed over because the callers do not label them either, and valmax itself
    // is left out as in the callers' loops. The bound on k ends the loop even if adding the step
    // no longer changes v.
    double v = valmin;
    for (int k = 0; v < valmax && k <= nint + 1; ++k, v += step) {
        const double w = std::fabs(v) < 1e-10 ? 0.0 : v;
        if (w < FMN || w > FMX)
            continue;
        const std::string text = fmtg(w, 5);
        const size_t point = text.find('.');
        if (point == std::string::npos)
            continue;
        // Only digits between the point and an exponent count, so a text like 1.25E-7 needs two
        // decimals.
        size_t end = text.find('E', point);
        if (end == std::string::npos)
            end = text.size();
        maxdecimals = std::max(maxdecimals, static_cast<int>(end - point - 1));
    }
}

// Names with their red, green and blue parts, built once at the first call and shared afterwards.
// The size 175 stands in both declarations and has to follow the number of entries; with too few
// entries the code would still compile and leave blank ones at the end.
const std::array<Tstratzone, 175>& stratzones() {
    static const std::array<Tstratzone, 175> zones = {{
        {"Hadean", 174, 2, 126},
        {"Eoarchean", 218, 3, 127},
        {"Paleoarchean", 244, 68, 159},
        {"Mesoarchean", 247, 104, 169},
        {"Neoarchean", 249, 155, 193},
        {"Archean", 240, 4, 127},
        {"Siderian", 247, 79, 124},
        {"Rhyacian", 247, 91, 137},
        {"Orosirian", 247, 104, 152},
        {"Statherian", 248, 117, 167},
        {"Paleoproterozoic", 247, 67, 112},
        {"Calymmian", 253, 192, 122},
        {"Ectasian", 253, 204, 138},
        {"Stenian", 254, 217, 154},
        {"Mesoproterozoic", 253, 180, 98},
        {"Tonian", 254, 191, 78},
        {"Cryogenian", 254, 204, 92},
        {"Ediacarian", 254, 217, 106},
        {"Neoproterozoic", 254, 179, 66},
        {"Proterozoic", 247, 53, 99},
        {"Precambrian", 247, 53, 99},
        {"Fortunian", 153, 181, 117},
        {"Stage 2", 166, 186, 128},
        {"Stage 3", 166, 197, 131},
        {"Stage 4", 179, 202, 142},
        {"Stage 5", 179, 212, 146},
        {"Drumian", 191, 217, 157},
        {"Guzhangian", 204, 223, 170},
        {"Paibian", 204, 235, 174},
        {"Jiangshanian", 217, 240, 187},
        {"Stage 10", 230, 245, 201},
        {"Terreneuvian", 140, 176, 108},
        {"Series 2", 153, 192, 120},
        {"Series 3", 166, 207, 134},
        {"Furongian", 179, 224, 149},
        {"Cambrian", 127, 160, 86},
        {"Tremadocian", 51, 169, 126},
        {"Floian", 65, 176, 135},
        {"Lower Ordovician", 26, 157, 111},
        {"Dapingian", 102, 192, 146},
        {"Darriwilian", 116, 198, 156},
        {"Middle Ordovician", 77, 180, 126},
        {"Sandbian", 140, 208, 148},
        {"Katian", 153, 214, 159},
        {"Hirnantian", 166, 219, 171},
        {"Upper Ordovician", 127, 202, 147},
        {"Ordovician", 0, 146, 112},
        {"Rhuddanian", 166, 220, 181},
        {"Aeronian", 179, 225, 194},
        {"Telychian", 191, 230, 207},
        {"Llandovery", 153, 215, 179},
        {"Sheinwoodian", 191, 230, 195},
        {"Homerian", 204, 235, 209},
        {"Wenlock", 179, 225, 194},
        {"Gorstian", 204, 236, 221},
        {"Ludfordian", 217, 240, 223},
        {"Ludlow", 191, 230, 207},
        {"Pridoli", 230, 245, 225},
        {"Silurian", 179, 225, 182},
        {"Lochkovian", 229, 183, 90},
        {"Pragian", 229, 196, 104},
        {"Emsian", 229, 208, 117},
        {"Lower Devonian", 229, 172, 77},
        {"Eifelian", 241, 213, 118},
        {"Givetian", 241, 225, 133},
        {"Middle Devonian", 241, 200, 104},
        {"Frasnian", 242, 237, 173},
        {"Famennian", 242, 237, 197},
        {"Upper Devonian", 241, 225, 157},
        {"Devonian", 203, 140, 55},
        {"Tournaisian", 140, 176, 108},
        {"Visean", 166, 185, 108},
        {"Serpukhovian", 191, 194, 107},
        {"Lower Mississippian", 128, 171, 108},
        {"Middle Mississippian", 153, 180, 108},
        {"Upper Mississippian", 179, 190, 108},
        {"Mississippian", 103, 143, 102},
        {"Bashkirian", 153, 194, 181},
        {"Moscovian", 179, 203, 185},
        {"Kasimovian", 191, 208, 197},
        {"Gzhelian", 204, 212, 199},
        {"Lower Pennsylvanian", 140, 190, 180},
        {"Middle Pennsylvanian", 166, 199, 183},
        {"Upper Pennsylvanian", 191, 208, 186},
        {"Pennsylvanian", 153, 194, 181},
        {"Carboniferous", 103, 165, 153},
        {"Asselian", 227, 99, 80},
        {"Sakmarian", 227, 111, 92},
        {"Artinskian", 227, 123, 104},
        {"Kungurian", 227, 135, 118},
        {"Cisuralian", 239, 88, 69},
        {"Roadian", 251, 128, 105},
        {"Wordian", 251, 141, 118},
        {"Capitanian", 251, 154, 133},
        {"Guadalupian", 251, 116, 92},
        {"Wuchiapingian", 252, 180, 162},
        {"Changhsingian", 252, 192, 178},
        {"Lopingian", 251, 167, 148},
        {"Permian", 240, 64, 40},
        {"Paleozoic", 153, 192, 141},
        {"Induan", 164, 70, 159},
        {"Olenekian", 176, 81, 165},
        {"Lower Triassic", 152, 57, 153},
        {"Anisian", 188, 117, 183},
        {"Ladinian", 201, 131, 191},
        {"Middle Triassic", 177, 104, 177},
        {"Carnian", 201, 155, 203},
        {"Norian", 214, 170, 211},
        {"Rhaetian", 227, 185, 219},
        {"Upper Triassic", 189, 140, 195},
        {"Triassic", 129, 43, 146},
        {"Hettangian", 78, 179, 211},
        {"Sinemurian", 103, 188, 216},
        {"Pliensbachian", 128, 197, 221},
        {"Toarcian", 153, 206, 227},
        {"Lower Jurassic", 66, 174, 208},
        {"Aalenian", 154, 217, 221},
        {"Bajocian", 166, 221, 224},
        {"Bathonian", 179, 226, 227},
        {"Callovian", 191, 231, 229},
        {"Middle Jurassic", 128, 207, 216},
        {"Oxfordian", 191, 231, 241},
        {"Kimmeridgian", 204, 236, 244},
        {"Tithonian", 217, 241, 247},
        {"Upper Jurassic", 179, 227, 238},
        {"Jurassic", 52, 178, 201},
        {"Berriasian", 140, 205, 96},
        {"Valanginian", 153, 211, 106},
        {"Hauterivian", 166, 217, 117},
        {"Barremian", 179, 223, 127},
        {"Aptian", 191, 228, 138},
        {"Albian", 204, 234, 151},
        {"Lower Cretaceous", 140, 205, 87},
        {"Cenomanian", 179, 222, 83},
        {"Turonian", 191, 227, 93},
        {"Coniacian", 204, 233, 104},
        {"Santonian", 217, 239, 116},
        {"Campanian", 230, 244, 127},
        {"Maastrichtian", 242, 250, 140},
        {"Upper Cretaceous", 166, 216, 74},
        {"Cretaceous", 127, 198, 78},
        {"Mesozoic", 103, 197, 202},
        {"Danian", 253, 180, 98},
        {"Selandian", 254, 191, 101},
        {"Thanetian", 253, 191, 111},
        {"Paleocene", 253, 167, 95},
        {"Ypresian", 252, 167, 115},
        {"Lutetian", 252, 180, 130},
        {"Bartonian", 253, 192, 145},
        {"Priabonian", 253, 205, 161},
        {"Eocene", 253, 180, 108},
        {"Rupelian", 254, 217, 154},
        {"Chattian", 254, 230, 170},
        {"Oligocene", 253, 192, 122},
        {"Paleogene", 253, 154, 82},
        {"Aquitanian", 255, 255, 51},
        {"Burdigalian", 255, 255, 65},
        {"Langhian", 255, 255, 77},
        {"Serravallian", 255, 255, 89},
        {"Tortonian", 255, 255, 102},
        {"Messinian", 255, 255, 115},
        {"Miocene", 255, 255, 0},
        {"Zanclean", 255, 255, 179},
        {"Piacenzian", 255, 255, 191},
        {"Pliocene", 255, 255, 153},
        {"Neogene", 255, 230, 25},
        {"Gelasian", 255, 237, 179},
        {"Calabrian", 255, 242, 186},
        {"Ionian", 255, 242, 199},
        {"Upper Pleistocene", 255, 242, 211},
        {"Pleistocene", 255, 242, 174},
        {"Holocene", 254, 242, 224},
        {"Quaternary", 249, 249, 127},
        {"Cenozoic", 242, 249, 29},
        {"Phanerozoic", 154, 217, 221},
    }};
    return zones;
}

// Looks the name up by exact, case-sensitive comparison and returns an opaque ARGB colour: Danian
// with 253, 180, 98 gives 0xFFFDB462. A name that is not in the table, including an empty one,
// gets opaque white.
uint32_t zonecolor(const QString& name) {
    uint32_t colour = 0xFFFFFFFFu;
    // A name standing twice would take its later entry's colour.
    for (const Tstratzone& z : stratzones())
        if (name == QLatin1String(z.name))
            colour = 0xFF000000u | (uint32_t(z.r) << 16) | (uint32_t(z.g) << 8) | z.b;
    return colour;
}

// Makes a white bitmap and font metrics at once, so that text can be measured before the first
// redrawchart. The size is at least one pixel because a QImage with a zero side is null and cannot
// be painted on.
Tstratchartdraw::Tstratchartdraw(Tstratchartmodel& c) : chart(c) {
    bitmap = QImage(std::max(1, chart.chartwidth), std::max(1, chart.chartheight), QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::white);
    metrics = std::make_unique<QFontMetricsF>(font);
}

// The alpha byte is dropped, so a translucent fill needs its own fill-opacity attribute beside
// this colour.
std::string Tstratchartdraw::svgcolor(uint32_t col) {
    return "rgb(" + std::to_string((col >> 16) & 0xFF) + "," + std::to_string((col >> 8) & 0xFF) + "," +
           std::to_string(col & 0xFF) + ")";
}

// Gives three fractions from 0 to 1 without an operator, so 51 becomes 0.2; the caller appends rg
// for filling or RG for stroking. Alpha is dropped here too and comes from a graphics state
// instead.
std::string Tstratchartdraw::pdfcolor(uint32_t col) {
    return fmtg(((col >> 16) & 0xFF) / 255.0, 3) + " " + fmtg(((col >> 8) & 0xFF) / 255.0, 3) + " " +
           fmtg((col & 0xFF) / 255.0, 3);
}

// Builds an ellipse around x, y in PDF coordinates, where y grows upwards, so callers have to flip
// y first. The colours are triples as pdfcolor returns them. The surrounding q and Q keep colour,
// width and opacity from reaching whatever is drawn next.
std::string Tstratchartdraw::pdfellipse(double x, double y, double xrad, double yrad, bool stroke, bool fill, bool mask,
                                        const std::string& strokecolor, const std::string& fillcolor, double width,
                                        const std::string& opaq, const std::string& trans) {
    std::string s = "q ";
    if (!trans.empty())
        s += trans + " ";
    if (width != 1)
        s += chartpdfnum(width) + " w ";
    if (stroke)
        s += strokecolor + " RG ";
    if (fill)
        s += fillcolor + " rg ";
    // Any non-empty opaq selects GS1, which pdfhead defines with a fill opacity of 0.25.
    if (!opaq.empty())
        s += "/GS1 gs ";
    // PDF has no arc operator, so each quarter is a Bezier curve whose control points lie this far
    // from the axes; for a radius of 2 that is 1.103568.
    const double kx = xrad * 0.551784, ky = yrad * 0.551784;
    auto pt = [&s](double a, double b) {
        s += chartpdfnum(a);
        s += ' ';
        s += chartpdfnum(b);
        s += ' ';
    };
    pt(x - xrad, y);
    s += "m ";
    // The quarters run from the left point over the top, the right and the bottom back to the
    // left, each starting where the one before ended, so the path closes without a closing
    // operator.
    const double segments[4][6] = {{x - xrad, y + ky, x - kx, y + yrad, x, y + yrad},
                                   {x + kx, y + yrad, x + xrad, y + ky, x + xrad, y},
                                   {x + xrad, y - ky, x + kx, y - yrad, x, y - yrad},
                                   {x - kx, y - yrad, x - xrad, y - ky, x - xrad, y}};
    for (const auto& c : segments) {
        pt(c[0], c[1]);
        pt(c[2], c[3]);
        pt(c[4], c[5]);
        s += "c ";
    }
    // One painting operator ends the path, and the mask has priority: W n makes the ellipse a
    // clipping area and paints nothing.
    if (mask)
        s += "W n ";
    else if (fill && stroke)
        s += "B ";
    else if (fill)
        s += "f ";
    else if (stroke)
        s += "S ";
    return s + "Q ";
}

// Keeps the text in messages, which redrawchart empties at its start, and passes it on at once
// when a showmessage callback is set.
void Tstratchartdraw::message(const QString& text) {
    messages.append(text);
    if (showmessage)
        showmessage(text);
}

// Collects page content apart from the file, because its length has to be written before it. The
// count includes the two bytes of the line end and becomes the /Length entry in pdftail.
void Tstratchartdraw::pdfstream(const std::string& s) {
    pdfs += s;
    pdfs += "\r\n";
    pdfstreamcnt += static_cast<int64_t>(s.size()) + 2;
}

// Appends to the file itself and advances pdfpos by the bytes written. The offsets in the
// cross-reference table come from pdfpos, so text added to pdffile by any other way would make
// them wrong.
void Tstratchartdraw::pdfline(const std::string& s) {
    pdffile += s;
    pdffile += "\r\n";
    pdfpos += static_cast<int64_t>(s.size()) + 2;
}

void Tstratchartdraw::svgline(const std::string& s) {
    svgfile += s;
    svgfile += '\n';
}

// Takes x and the baseline y in PDF coordinates, measured from the bottom of the page; the callers
// pass H minus their pixel position.
void Tstratchartdraw::pdftext(const QString& s, double x, double y, uint32_t col, int size) {
    pdfstream(pdfcolor(col) + " rg BT /F1 " + std::to_string(size) + " Tf " + chartpdfnum(x) + " " + chartpdfnum(y) +
              " Td (" + pdfstring(s) + ")Tj ET ");
}

// Converts a level to a pixel row, with toplevel at the top margin and bottomlevel at the bottom
// margin. With H = 600, margins of 50, toplevel 0 and bottomlevel 100, level 25 lies at 25 * 500 /
// 100 + 50 = 175. Equal levels divide by zero, which is why the callers test the result for being
// finite or exclude that case first.
double Tstratchartdraw::dconvert(double d) const {
    const double H = chart.chartheight, T = chart.topmargin, B = chart.botmargin;
    if (chart.depthCheck)
        return (d - chart.toplevel) * (H - T - B) / (chart.bottomlevel - chart.toplevel) + T;
    return (H - B) - (d - chart.bottomlevel) * ((H - B) - T) / (chart.toplevel - chart.bottomlevel);
}

// Converts a level and a value to pixels in place, so inside has to be asked before, while they
// still hold data units. Panels count from 1. The value axis runs from xstart at startx to xend at
// startx + graphwidth - 20; the last 20 pixels separate the panels. An xstart equal to xend gives
// no finite pixel, and such points are dropped by the callers.
void Tstratchartdraw::transpoint(int g, double startx, double& d, double& x) const {
    const Tspanel& p = chart.graphs[static_cast<size_t>(g - 1)];
    d = dconvert(d);
    x = (x - p.xstart) * (p.graphwidth - 20) / (p.xend - p.xstart) + startx;
}

// Levels grow downwards with depthCheck and upwards without it, so the two ends change places in
// the test. Limits count as inside, and NaN fails every comparison.
bool Tstratchartdraw::inside(int g, double d, double x) const {
    const Tspanel& p = chart.graphs[static_cast<size_t>(g - 1)];
    const bool level = chart.depthCheck ? (chart.toplevel <= d && d <= chart.bottomlevel)
                                        : (chart.bottomlevel <= d && d <= chart.toplevel);
    return level && p.xstart <= x && x <= p.xend;
}

double Tstratchartdraw::textwidth(const QString& text) const { return metrics->horizontalAdvance(text); }

double Tstratchartdraw::textheight() const { return metrics->height(); }

// Measures, lays out and colours each distinct name once per redraw, since the same zones tend to
// be needed repeatedly and the colour lookup walks the whole table. The layout belongs to the
// current font, so redrawchart has to empty the cache when it sets one. The reference points into
// the container and should not be held while another name is added.
const Tstratchartdraw::Tzonetext& Tstratchartdraw::zonetext(const QString& name) {
    auto it = zonetexts.find(name);
    if (it == zonetexts.end()) {
        Tzonetext z;
        z.text = QStaticText(name);
        z.text.setTextFormat(Qt::PlainText);
        z.text.prepare(QTransform(), font);
        z.width = textwidth(name);
        z.colour = zonecolor(name);
        it = zonetexts.insert(name, z);
    }
    return *it;
}

// Paints on the bitmap only. Callers write the SVG or PDF text themselves, because those formats
// place text by its baseline and not by a box.
void Tstratchartdraw::textbox(const QString& text, double x, double y, double w, double h, int align) {
    canvas->setPen(chartqcolor(chartblack));
    canvas->drawText(QRectF(x, y, w, h), align, text);
}

void Tstratchartdraw::line(double x1, double y1, double x2, double y2) {
    canvas->setPen(QPen(chartqcolor(chartblack), 1));
    canvas->drawLine(QPointF(x1, y1), QPointF(x2, y2));
    if (svgwrite)
        svgline("<line x1=\"" + chartnum(x1) + "\" y1=\"" + chartnum(y1) + "\" x2=\"" + chartnum(x2) + "\" y2=\"" +
                chartnum(y2) + "\" stroke-width=\"1\" stroke=\"black\"/>");
    else if (pdfwrite) {
        // PDF counts y from the bottom of the page, hence H minus the pixel row here and in the
        // other PDF branches.
        const double H = chart.chartheight;
        pdfstream("0 0 0 RG 1 w " + chartpdfnum(x1) + " " + chartpdfnum(H - y1) + " m " + chartpdfnum(x2) + " " +
                  chartpdfnum(H - y2) + " l S ");
    }
}

// Draws text turned by angle degrees around x, y in fillcolor, which the caller must set first.
// The painter's state is saved and restored so that the rotation does not reach later drawing.
void Tstratchartdraw::TextOutA(double x, double y, double angle, const QString& text) {
    canvas->save();
    canvas->translate(x, y);
    canvas->rotate(angle);
    canvas->setPen(chartqcolor(fillcolor));
    // The box's top left corner is the text's; a prepared text draws the same without a new layout.
    canvas->drawStaticText(QPointF(0, 0), zonetext(text).text);
    canvas->restore();
    if (svgwrite) {
        // SVG and PDF place the baseline at the given point, while the painter uses the top left
        // corner. For text turned by -90 the baseline lies to the right of that corner, hence x +
        // 10.
        svgline("<text transform=\"translate(" + chartnum(x + 10) + "," + chartnum(y) + "),rotate(" + chartnum(angle) +
                ")\" font-size=\"" + std::to_string(chart.fontsize) + "\" fill=\"" + svgcolor(fillcolor) +
                "\" font-family=\"Arial\">" + xmlescape(text) + "</text>");
    } else if (pdfwrite) {
        // The angle changes its sign because y points upwards in PDF. For -90 the matrix is 0 1 -1
        // 0; cos(90) comes out as about 6e-17 and is set to exact zero below.
        double c = std::cos(-angle * M_PI / 180), s = std::sin(-angle * M_PI / 180);
        if (std::fabs(c) < 1e-8)
            c = 0;
        if (std::fabs(s) < 1e-8)
            s = 0;
        pdfstream(pdfcolor(fillcolor) + " rg BT /F1 " + std::to_string(chart.fontsize) + " Tf " + chartpdfnum(c) + " " +
                  chartpdfnum(s) + " " + chartpdfnum(-s) + " " + chartpdfnum(c) + " " + chartpdfnum(x + 10) + " " +
                  chartpdfnum(chart.chartheight - y) + " Tm 0 0 Td (" + pdfstring(text) + ")Tj ET ");
    }
}

// One path (Line: stroked; Silhouette, Stacked: filled) in SVG or PDF, cut into parts of at most
// about 30000 points, each further part starting again at the last point of the one before.
void Tstratchartdraw::writepath(const std::vector<Tchartpoint>& points, int kind) {
    // An empty list has to leave here, since size() - 1 below would wrap around.
    if (points.empty() || !(svgwrite || pdfwrite))
        return;
    const double H = chart.chartheight;
    std::string attributes, opening, closing;
    if (kind == chartline) {
        attributes = "stroke=\"" + svgcolor(chartblack) + "\" fill=\"none\" stroke-width=\"1\"";
        closing = "S ";
    } else if (kind == chartsilhouette) {
        attributes = "stroke=\"none\" fill=\"" + svgcolor(fillcolor) + "\" fill-opacity=\"0.25\"";
        // The silhouette's opacity would stay on for later drawing, so it is wrapped in q and Q.
        // The other two kinds set only a colour, which lasts over all parts of the path.
        opening = "q " + pdfcolor(fillcolor) + " rg /GS1 gs ";
        closing = "f Q ";
    } else {
        attributes = "stroke=\"none\" fill=\"" + svgcolor(fillcolor) + "\" fill-opacity=\"1.0\"";
        closing = "f ";
    }
    size_t start = 0;
    for (bool first = true;; first = false) {
        // With 70000 points the parts run over the indices 0 to 30000, 30000 to 60001 and 60001 to
        // 69999, so neighbouring parts share a point and a line shows no gap.
        const size_t end = std::min(points.size() - 1, start + (first ? firstpartpoints : laterpartpoints));
        if (svgwrite) {
            std::string s = "<path d=\"M ";
            // Room for about 32 characters per point, so that a long path does not keep
            // reallocating its string.
            s.reserve(32 * (end - start + 2) + 120);
            appendfmtg(s, points[start].x);
            s += ' ';
            appendfmtg(s, points[start].y);
            for (size_t k = start + 1; k <= end; ++k) {
                s += " L ";
                appendfmtg(s, points[k].x);
                s += ' ';
                appendfmtg(s, points[k].y);
            }
            s += "\" " + attributes + "/>";
            svgline(s);
        } else {
            // A silhouette needs its opening for each part, because each closing ends with Q and
            // discards the state. Line and stacked parts after the first fall through to an empty
            // opening and go on with the colour already set.
            std::string head;
            if (first && kind == chartline)
                head = pdfcolor(chartblack) + " RG 1 w ";
            else if (first && kind == chartstacked)
                head = pdfcolor(fillcolor) + " rg ";
            else
                head = opening;
            pdfstream(head + chartpdfnum(points[start].x) + " " + chartpdfnum(H - points[start].y) + " m ");
            std::string l;
            for (size_t k = start + 1; k <= end; ++k) {
                l.clear();
                appendpdfnum(l, points[k].x);
                l += ' ';
                appendpdfnum(l, H - points[k].y);
                l += " l ";
                pdfstream(l);
            }
            pdfstream(closing);
        }
        if (end >= points.size() - 1)
            break;
        start = end;
    }
}

namespace {

// The points of the rows in range, in level order; a point whose pixel is not finite is left out.
std::vector<Tchartpoint> chartpoints(const Tstratchartdraw& d, int g, double startx, const TarrayD& depths,
                                     const TarrayD& vec) {
    // Entry 0 of both arrays is unused. Missing values are skipped, not marked, so a polyline made
    // from the result joins the neighbours across the gap.
    std::vector<Tchartpoint> points;
    points.reserve(depths.size());
    for (size_t i = 1; i < depths.size() && i < vec.size(); ++i) {
        double level = depths[i], x = vec[i];
        if (!chartpresent(level) || !chartpresent(x) || !d.inside(g, level, x))
            continue;
        d.transpoint(g, startx, level, x);
        // The check for finite pixels follows the narrowing to float, so it covers the coordinates
        // that are really drawn.
        const Tchartpoint p{static_cast<float>(x), static_cast<float>(level)};
        if (chartfinite(p.x, p.y))
            points.push_back(p);
    }
    return points;
}

QPolygonF chartpolygon(const std::vector<Tchartpoint>& points) {
    QPolygonF polygon;
    polygon.reserve(static_cast<qsizetype>(points.size()));
    for (const Tchartpoint& p : points)
        polygon.append(QPointF(p.x, p.y));
    return polygon;
}

} // namespace

void Tstratchartdraw::drawpolyline(int g, double startx, const TarrayD& depths, const TarrayD& vec) {
    const std::vector<Tchartpoint> points = chartpoints(*this, g, startx, depths, vec);
    if (points.empty())
        return;
    canvas->setPen(QPen(chartqcolor(chartblack), 1));
    canvas->setBrush(Qt::NoBrush);
    canvas->drawPolyline(chartpolygon(points));
    writepath(points, chartline);
}

void Tstratchartdraw::drawdots(int g, double startx, const TarrayD& depths, const TarrayD& vec) {
    // Sets the shared fillcolor to opaque black, which the SVG and PDF circles take as well as the
    // brush. Dots have a radius of 2 pixels and no outline in all outputs.
    fillcolor = chartblack;
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(chartqcolor(fillcolor));
    const double H = chart.chartheight;
    for (const Tchartpoint& p : chartpoints(*this, g, startx, depths, vec)) {
        canvas->drawEllipse(QPointF(p.x, p.y), 2.0, 2.0);
        if (svgwrite)
            svgline("<circle cx=\"" + chartnum(p.x) + "\" cy=\"" + chartnum(p.y) + "\" r=\"2\" fill=\"" +
                    svgcolor(fillcolor) + "\" stroke=\"none\"/>");
        else if (pdfwrite)
            pdfstream(pdfellipse(p.x, H - p.y, 2, 2, false, true, false, "", pdfcolor(fillcolor), 1, "", ""));
    }
}

// Fills the area between the curve and the panel's left edge. Two corners on that edge, at the
// first and last sorted level, enclose the points, so depths must already be ascending and hold a
// level at index 1 and n.
void Tstratchartdraw::drawsilhouette(int g, double startx, const TarrayD& depths, const TarrayD& vec) {
    const size_t n = depths.size() - 1;
    if (n < 1)
        return;
    const double y1 = dconvert(depths[1]), yn = dconvert(depths[n]);
    if (!chartfinite(y1, yn))
        return;
    std::vector<Tchartpoint> points;
    points.reserve(n + 2);
    points.push_back({static_cast<float>(startx), static_cast<float>(y1)});
    const std::vector<Tchartpoint> rows = chartpoints(*this, g, startx, depths, vec);
    points.insert(points.end(), rows.begin(), rows.end());
    points.push_back({static_cast<float>(startx), static_cast<float>(yn)});
    // Black with alpha 0x40, that is 64 / 255 or about 0.25. writepath repeats this opacity as
    // fill-opacity and as GS1, so the three have to be changed together.
    fillcolor = 0x40000000u;
    canvas->setPen(Qt::NoPen);
    canvas->setBrush(chartqcolor(fillcolor));
    canvas->drawPolygon(chartpolygon(points));
    writepath(points, chartsilhouette);
}

void Tstratchartdraw::drawbars(int g, double startx, const TarrayD& depths, const TarrayD& vec) {
    // Black at half opacity, matched by fill-opacity 0.5 in SVG and by GS2 in PDF; the three have
    // to agree for the outputs to look alike.
    fillcolor = 0x80000000u;
    const double H = chart.chartheight;
    canvas->setPen(QPen(chartqcolor(chartblack), 1));
    canvas->setBrush(chartqcolor(fillcolor));
    for (const Tchartpoint& p : chartpoints(*this, g, startx, depths, vec)) {
        // A bar is 4 pixels high and centred on its level, from the left edge of the panel to the
        // value. Its PDF origin is the lower left corner, hence H - y - 2.
        const double x = p.x, y = p.y;
        canvas->drawRect(QRectF(QPointF(startx, y - 2), QPointF(x, y + 2)));
        if (svgwrite)
            svgline("<rect width=\"" + chartnum(x - startx) + "\" height=\"4\" x=\"" + chartnum(startx) + "\" y=\"" +
                    chartnum(y - 2) + "\" fill=\"" + svgcolor(fillcolor) +
                    "\" stroke=\"black\" stroke-width=\"1\" fill-opacity=\"0.5\"/>");
        else if (pdfwrite)
            pdfstream("q 0 0 0 RG " + pdfcolor(fillcolor) + " rg /GS2 gs 1 w " + chartpdfnum(startx) + " " +
                      chartpdfnum(H - y - 2) + " " + chartpdfnum(x - startx) + " 4 re b Q ");
    }
}

// A filled rectangle outlined in black, in all three outputs (Spindle and Zones).
void Tstratchartdraw::rectangle(double left, double top, double width, double height, uint32_t fill, bool) {
    // Leaves fillcolor changed, so a caller that draws text afterwards has to set it again, as
    // drawzones does. The PDF rectangle starts at its lower edge, H - (top + height).
    fillcolor = fill;
    canvas->setPen(QPen(chartqcolor(chartblack), 1));
    canvas->setBrush(chartqcolor(fill));
    canvas->drawRect(QRectF(left, top, width, height));
    if (svgwrite)
        svgline("<rect width=\"" + chartnum(width) + "\" height=\"" + chartnum(height) + "\" x=\"" + chartnum(left) +
                "\" y=\"" + chartnum(top) + "\" fill=\"" + svgcolor(fill) +
                "\" stroke=\"black\" stroke-width=\"1\" fill-opacity=\"1.0\"/>");
    else if (pdfwrite)
        pdfstream("q 0 0 0 RG " + pdfcolor(fill) + " rg 1 w " + chartpdfnum(left) + " " +
                  chartpdfnum(chart.chartheight - (top + height)) + " " + chartpdfnum(width) + " " +
                  chartpdfnum(height) + " re b Q ");
}

// The positions of panel p's first and last data column in the selection; false when the range
// reaches beyond it.
bool Tstratchartdraw::panelcolumns(const Tspanel& p, int& first, int& last) const {
    // Columns count from 0 here, and without a selection the count is 0, so any range of data
    // columns is then refused.
    const int count = chart.columns ? static_cast<int>(chart.columns->columnlist.size()) : 0;
    first = p.dataCombo;
    last = p.data2combo;
    // A last column before the first means that the panel has no data columns. This is valid, and
    // the loops from first to last then simply do not run.
    if (last < first)
        return true; // no data column
    return first >= 0 && last < count;
}

// The first data column and the number k of them for Stacked and Spindle; false when there are
// none or the range reaches beyond the selection.
bool Tstratchartdraw::bandcolumns(const Tspanel& p, int& first, int& k) const {
    int last = -1;
    if (!panelcolumns(p, first, last))
        return false;
    k = last - first + 1;
    return k >= 1;
}

// Draws the columns as adjoining bands whose values are turned into percentages of their row. It
// relies on redrawgraph having chosen the fixed range of 100 for this type. depths holds the
// sorted levels and rows the stored row belonging to each.
void Tstratchartdraw::drawstack(int g, double startx, const TarrayD& depths, const std::vector<int>& rows) {
    const Tspanel& p = chart.graphs[static_cast<size_t>(g - 1)];
    int first = 0, k = 0;
    const size_t n = depths.size() - 1;
    if (!bandcolumns(p, first, k) || n < 1)
        return;
    const auto& list = chart.columns->columnlist;
    // Band f of sorted row i, with f from 1. Text columns and rows beyond the end of a column
    // count as missing.
    auto value = [&](int f, size_t i) {
        const Tcolumn& c = *list[static_cast<size_t>(first + f - 1)];
        const size_t row = static_cast<size_t>(rows[i]);
        if (c.datatype == "String" || row >= c.vec.size())
            return chartmissing;
        return c.vec[row];
    };
    // Boundaries b(i, f), row-major with k + 1 per row.
    std::vector<double> b((n + 1) * static_cast<size_t>(k + 1), 0.0);
    for (size_t i = 1; i <= n; ++i) {
        double sum = 0;
        for (int f = 1; f <= k; ++f)
            if (chartpresent(value(f, i)))
                sum += value(f, i);
        // A row that adds up to zero would divide by zero; with 1 instead, a row of zeros keeps
        // all its boundaries at 0.
        if (sum == 0 || !std::isfinite(sum))
            sum = 1;
        // Boundary 0 is the left edge and boundary f the running total after band f. Values 10, 30
        // and missing have the sum 40 and give 0, 25, 100, 100, so a missing band has no width.
        double* bi = &b[i * static_cast<size_t>(k + 1)];
        for (int f = 1; f <= k; ++f) {
            const double v = value(f, i);
            bi[f] = bi[f - 1] + (chartpresent(v) ? v * 100 / sum : 0.0);
        }
    }
    auto bound = [&](size_t i, int f) { return b[i * static_cast<size_t>(k + 1) + static_cast<size_t>(f)]; };
    std::vector<Tchartpoint> points;
    auto add = [&](size_t i, double x) {
        double level = depths[i];
        if (!chartpresent(level) || !inside(g, level, x))
            return;
        transpoint(g, startx, level, x);
        if (chartfinite(x, level))
            points.push_back({static_cast<float>(x), static_cast<float>(level)});
    };
    canvas->setPen(Qt::NoPen);
    // The outline of band f goes down along its left boundary f - 1, back up along its right
    // boundary f, and ends at its first point. Neighbouring bands read the same stored boundary
    // and therefore meet exactly.
    for (int f = 1; f <= k; ++f) {
        points.clear();
        for (size_t i = 1; i <= n; ++i)
            add(i, bound(i, f - 1));
        for (size_t i = n; i >= 1; --i)
            add(i, bound(i, f));
        add(1, bound(1, f - 1));
        // The colours repeat after nine bands, so colrs must provide the indices 0 to 8.
        fillcolor = chart.colrs[static_cast<size_t>((f - 1) % 9)];
        if (points.empty())
            continue;
        canvas->setBrush(chartqcolor(fillcolor));
        canvas->drawPolygon(chartpolygon(points));
        writepath(points, chartstacked);
    }
}

// Draws each numeric column as boxes centred on a vertical line, as wide as their values. All
// columns share one scale, W being the sum of their largest values, so widths can be compared
// between columns.
void Tstratchartdraw::drawspindle(int g, double startx, const TarrayD& depths, const std::vector<int>& rows) {
    const Tspanel& p = chart.graphs[static_cast<size_t>(g - 1)];
    int first = 0, k = 0;
    const size_t n = depths.size() - 1;
    if (!bandcolumns(p, first, k) || n < 1)
        return;
    const auto& list = chart.columns->columnlist;
    std::vector<double> w(static_cast<size_t>(k) + 1, 0.0);
    double W = 0;
    for (int f = 1; f <= k; ++f) {
        const Tcolumn& c = *list[static_cast<size_t>(first + f - 1)];
        if (c.datatype == "String")
            continue;
        // The search starts from 0, so a column without positive values gets a slot of no width.
        // If that holds for all columns, W is 0 and nothing can be scaled.
        double largest = 0;
        for (size_t i = 1; i <= n; ++i) {
            const size_t row = static_cast<size_t>(rows[i]);
            if (row < c.vec.size() && chartpresent(c.vec[row]))
                largest = std::max(largest, c.vec[row]);
        }
        w[static_cast<size_t>(f)] = largest;
        W += largest;
    }
    if (!(W > 0) || !std::isfinite(W))
        return;
    const double gw = p.graphwidth;
    double xpos = startx + 10;
    for (int f = 1; f <= k; ++f) {
        const Tcolumn& c = *list[static_cast<size_t>(first + f - 1)];
        if (c.datatype == "String")
            continue;
        // Each column gets a share of the panel according to its largest value. With graphwidth
        // 200, two columns and maxima of 30 and 10, the slots are 140 * 30 / 40 = 105 and 35
        // pixels.
        const double slot = (gw - 20.0 * k - 20) * w[static_cast<size_t>(f)] / W;
        // A box reaches from its own level to the next sorted one, so the last level only ends the
        // box above it and its value is not drawn.
        for (size_t i = 1; i + 1 <= n; ++i) {
            const size_t row = static_cast<size_t>(rows[i]);
            const double v = row < c.vec.size() ? c.vec[row] : chartmissing;
            if (!chartpresent(v) || !(v > 0))
                continue;
            const double y1 = dconvert(depths[i]), y2 = dconvert(depths[i + 1]);
            const double centre = xpos + slot / 2;
            // In the same example a value of 15 is 160 * 15 / 40 = 60 pixels wide. This factor is
            // 20 pixels larger than the one of the slots, so the widest box can stand out from its
            // slot by up to 10 pixels on either side, which the 10 pixels at the start and the 20
            // between slots leave room for.
            const double width = (gw - 20.0 * k) * v / W;
            if (!chartfinite(y1, y2) || !chartfinite(centre, width))
                continue;
            rectangle(centre - width / 2, std::min(y1, y2), width, std::fabs(y2 - y1), chartblack, true);
        }
        xpos += slot + 20;
    }
}

// Draws a coloured box with its name for each row of a text column, from its level to the next
// sorted level; the last level only closes the box before it. Equal names on neighbouring rows
// remain separate boxes.
void Tstratchartdraw::drawzones(int g, double startx, const TarrayD& depths, const std::vector<int>& rows,
                                const TStringList& strings) {
    const Tspanel& p = chart.graphs[static_cast<size_t>(g - 1)];
    const size_t n = depths.size() - 1;
    const double width = p.graphwidth - 20;
    for (size_t i = 1; i + 1 <= n; ++i) {
        const int row = rows[i];
        // strings counts from 0 while rows hold row numbers from 1, hence the limits here and the
        // row - 1 below.
        if (row < 1 || static_cast<size_t>(row) > strings.size())
            continue;
        // Only the level matters for a zone, so the value passed is the panel's own start.
        if (!inside(g, depths[i], p.xstart))
            continue;
        const double y1 = dconvert(depths[i]), y2 = dconvert(depths[i + 1]);
        if (!chartfinite(y1, y2))
            continue;
        const QString name = QString::fromStdString(strings[static_cast<size_t>(row - 1)]);
        // The reference stays usable through the calls below, because TextOutA asks for the same
        // name, finds it and adds nothing to the cache.
        const Tzonetext& z = zonetext(name);
        rectangle(startx, std::min(y1, y2), width, std::fabs(y2 - y1), z.colour, true);
        // rectangle has left the zone's colour in fillcolor, and the text would vanish in its own
        // box without this.
        fillcolor = chartblack;
        const double h = textheight();
        // Turned by -90 the text runs upwards from its start, so it starts half its length below
        // the middle of the box: between 100 and 160 a text 40 long starts at 150 and ends at 110.
        TextOutA(startx + (width - h) / 2, (y1 + y2 + z.width) / 2, -90, name);
    }
}

// Draws panel g, counted from 1, with its left axis at x0. The level ticks must have been computed
// by redrawchart. The value range is stored in the panel before any data are drawn, because
// transpoint and inside read it from there.
void Tstratchartdraw::redrawgraph(int g, double x0, bool resetscale) {
    Tspanel& p = chart.graphs[static_cast<size_t>(g - 1)];
    const double H = chart.chartheight, T = chart.topmargin, B = chart.botmargin, W = p.graphwidth;
    fillcolor = chartblack;
    canvas->setPen(QPen(chartqcolor(chartblack), 1));
    canvas->setBrush(chartqcolor(chartblack));
    const double th = textheight();
    // Title, shortened with an ellipsis where it is wider than its column.
    const QString title = shortentofit(p.titleEdit, W - 20, [this](const QString& text) { return textwidth(text); });
    textbox(title, x0, 2, W - 20, th, Qt::AlignCenter);
    if (svgwrite)
        svgline("<text x=\"" + chartnum(x0 + (W - 20) / 2) + "\" y=\"12\" font-size=\"" +
                std::to_string(chart.fontsize) + "\" text-anchor=\"middle\" fill=\"black\" font-family=\"Arial\">" +
                xmlescape(title) + "</text>");
    else if (pdfwrite)
        pdftext(title, x0 + (W - 20) / 2 - textwidth(title) / 2, H - 12, chartblack, chart.fontsize);
    // Level axes with their ticks and labels.
    if (p.levelsCheck)
        line(x0, T, x0, H - B);
    if (p.levelsrCheck)
        line(x0 + W - 20, T, x0 + W - 20, H - B);
    const bool levelrange = chartfinite(chart.toplevel, chart.bottomlevel) && chart.toplevel != chart.bottomlevel;
    if ((p.levelsCheck || p.levelsrCheck) && levelrange && chart.step > 0) {
        // SCALE's limits may reach beyond the chart, so ticks are drawn only between the two
        // levels, put in ascending order here.
        const double lo = chart.depthCheck ? chart.toplevel : chart.bottomlevel;
        const double hi = chart.depthCheck ? chart.bottomlevel : chart.toplevel;
        double v = chart.valmin;
        // The test v + step > v ends the loop when the step is too small to change v, and the
        // count bounds a tick series that would be endless in practice.
        for (int count = 0; v < chart.valmax && count < 100000 && v + chart.step > v; ++count, v += chart.step) {
            if (v < lo || v > hi)
                continue;
            const double y = dconvert(v);
            // Repeated addition can leave a tiny remainder instead of zero, which could print as a
            // negative zero; it is replaced before formatting.
            const QString label = QString::fromStdString(fmtfixed(std::fabs(v) < 1e-10 ? 0.0 : v, chart.maxdecimals));
            const double lw = textwidth(label);
            if (p.levelsCheck)
                line(x0 - 5, y, x0, y);
            if (p.levelsrCheck)
                line(x0 + W - 20, y, x0 + W - 15, y);
            if (p.levelsCheck) {
                textbox(label, x0 - 7 - lw, y - th / 2, lw, th, Qt::AlignRight | Qt::AlignVCenter);
                if (svgwrite)
                    svgline("<text x=\"" + chartnum(x0 - 7) + "\" y=\"" + chartnum(y + 4) + "\" font-size=\"" +
                            std::to_string(chart.fontsize) +
                            "\" text-anchor=\"end\" fill=\"black\" font-family=\"Arial\">" + xmlescape(label) +
                            "</text>");
                else if (pdfwrite)
                    pdftext(label, x0 - 7 - lw, H - y - 3, chartblack, chart.fontsize);
            }
            if (p.levelsrCheck) {
                textbox(label, x0 + W - 13, y - th / 2, lw, th, Qt::AlignLeft | Qt::AlignVCenter);
                if (svgwrite)
                    svgline("<text x=\"" + chartnum(x0 + W - 13) + "\" y=\"" + chartnum(y + 4) + "\" font-size=\"" +
                            std::to_string(chart.fontsize) + "\" fill=\"black\" font-family=\"Arial\">" +
                            xmlescape(label) + "</text>");
                else if (pdfwrite)
                    pdftext(label, x0 + W - 13, H - y - 3, chartblack, chart.fontsize);
            }
        }
    }
    // The level column, and the data columns.
    const int count = chart.columns ? static_cast<int>(chart.columns->columnlist.size()) : 0;
    if (p.depthCombo < 0 || p.depthCombo >= count) {
        message(QStringLiteral("Mismatch between data selection and chart setup"));
        return;
    }
    int first = 0, last = -1;
    if (!panelcolumns(p, first, last)) {
        message(QStringLiteral("Mismatch between data selection and chart setup"));
        return;
    }
    const auto& list = chart.columns->columnlist;
    const Tcolumn& levels = *list[static_cast<size_t>(p.depthCombo)];
    const int type = p.typecombo;
    // Stacked, spindle and zones do not plot values against an axis, so they take 0 to 100 and get
    // no value ticks.
    const bool fixedrange = type == 5 || type == 6 || type == 7;
    // Rows with a present level; their levels sorted, idx giving each one's stored row.
    TarrayD depths(1, 0.0), idx(1, 0.0);
    // Both arrays begin with an unused entry to count from 1. idx keeps row numbers as doubles
    // because heapsort2 moves it along with the levels.
    for (size_t i = 1; i < levels.vec.size() && static_cast<int>(i) <= levels.nall; ++i)
        if (chartpresent(levels.vec[i])) {
            depths.push_back(levels.vec[i]);
            idx.push_back(static_cast<double>(i));
        }
    // Value range of the data columns.
    p.xstart = chartmissing;
    p.xend = -chartmissing;
    if (fixedrange) {
        p.xstart = 0;
        p.xend = 100;
    } else {
        // All numeric columns of the panel share one range, taken only from rows with a level.
        // Without a usable value xstart stays above xend, so no ticks appear and inside accepts no
        // point.
        for (int f = first; f <= last; ++f) {
            const Tcolumn& c = *list[static_cast<size_t>(f)];
            if (c.datatype == "String")
                continue;
            for (size_t k = 1; k < idx.size(); ++k) {
                const size_t row = static_cast<size_t>(idx[k]);
                if (row < c.vec.size() && chartpresent(c.vec[row])) {
                    p.xstart = std::min(p.xstart, c.vec[row]);
                    p.xend = std::max(p.xend, c.vec[row]);
                }
            }
        }
    }
    QString start = p.xstartEdit;
    Tdocument::changecommas(start);
    // A reset shows the value found above in the edit field. Otherwise the typed start replaces
    // it, while xend still comes from the data or the fixed range.
    if (resetscale) {
        p.xstartEdit = QString::fromStdString(fmtg(p.xstart, 5));
    } else {
        // changecommas turned either mark into the user's, which the reader takes.
        double value = 0;
        if (!parsedecimal(start, value) || !std::isfinite(value)) {
            message(QStringLiteral("'%1' is not a valid floating point value").arg(p.xstartEdit));
            // The failure is recorded before the flags are cleared. Clearing them stops the output
            // of the remaining panels and of the closing lines, and exportdocument then writes no
            // file; the bitmap goes on being drawn.
            if (svgwrite || pdfwrite)
                exportfailed = true;
            svgwrite = pdfwrite = false;
            return;
        }
        p.xstart = value;
    }
    line(x0, H - B, x0 + W - 20, H - B);
    // Ticks and labels of the value axis.
    if (!fixedrange && p.xend > p.xstart) {
        double vmin = 0, vstep = 0, vmax = 0;
        int fault = 1, decimals = 0;
        // Five positions are asked for, that is four steps between the limits; ticks outside the
        // panel's range are skipped below.
        SCALE(p.xstart, p.xend, 5, vmin, vstep, vmax, fault, decimals);
        double v = vmin;
        for (int n = 0; fault == 0 && v < vmax && n < 100000 && v + vstep > v; ++n, v += vstep) {
            if (v < p.xstart || v > p.xend)
                continue;
            const double px = (v - p.xstart) * (W - 20) / (p.xend - p.xstart) + x0;
            const QString label = QString::fromStdString(fmtfixed(std::fabs(v) < 1e-10 ? 0.0 : v, decimals));
            const double lw = textwidth(label);
            line(px, H - B, px, H - B + 5);
            textbox(label, px - lw / 2, H - B + 7, lw, th, Qt::AlignCenter);
            if (svgwrite)
                svgline("<text x=\"" + chartnum(px) + "\" y=\"" + chartnum(H - B + 14) + "\" font-size=\"" +
                        std::to_string(chart.fontsize) +
                        "\" text-anchor=\"middle\" fill=\"black\" font-family=\"Arial\">" + xmlescape(label) +
                        "</text>");
            else if (pdfwrite)
                pdftext(label, px - lw / 2, B - 14, chartblack, chart.fontsize);
        }
    }
    // Sort the levels, carrying their rows along.
    const int n = static_cast<int>(depths.size()) - 1;
    // The drawing methods depend on this order: lines follow it, silhouettes take the first and
    // last level as corners, and boxes end at the next level. idx moves along, so each level still
    // finds its row.
    heapsort2(n, depths, idx);
    std::vector<int> rows(idx.size(), 0);
    for (size_t i = 1; i < idx.size(); ++i)
        rows[i] = static_cast<int>(idx[i]);
    // One buffer for all columns: each pass overwrites the entries from 1 on, with the missing
    // marker where a column is shorter, so nothing remains from the column before.
    TarrayD vals(depths.size(), chartmissing);
    for (int f = first; f <= last; ++f) {
        const Tcolumn& c = *list[static_cast<size_t>(f)];
        const bool text = c.datatype == "String";
        // Zones are the only type that reads text columns; numeric columns in such a panel are
        // ignored.
        if (type == 7) {
            if (text)
                drawzones(g, x0, depths, rows, c.strings);
            continue;
        }
        // Stacked and spindle need all their columns together and are drawn once after the loop.
        if (text || type > 4)
            continue;
        for (size_t i = 1; i < depths.size(); ++i)
            vals[i] = static_cast<size_t>(rows[i]) < c.vec.size() ? c.vec[static_cast<size_t>(rows[i])] : chartmissing;
        switch (type) {
        case 0:
            drawpolyline(g, x0, depths, vals);
            break;
        case 1:
            drawdots(g, x0, depths, vals);
            break;
        case 2:
            drawpolyline(g, x0, depths, vals);
            drawdots(g, x0, depths, vals);
            break;
        case 3:
            drawsilhouette(g, x0, depths, vals);
            break;
        // Reached by type 4 and by a negative type, since larger ones were skipped above.
        default:
            drawbars(g, x0, depths, vals);
            break;
        }
    }
    if (type == 5)
        drawstack(g, x0, depths, rows);
    else if (type == 6)
        drawspindle(g, x0, depths, rows);
}

// The font entries of object 5 for the texts of this chart: none when every text is ASCII.
std::string Tstratchartdraw::fontentries() const {
    // Holds pointers, so the zone names must be complete before their addresses are taken in the
    // loop below; a later push_back could move them and leave the pointers dangling.
    std::vector<const QString*> texts;
    std::vector<QString> zonenames;
    for (const Tspanel& p : chart.graphs)
        texts.push_back(&p.titleEdit);
    if (chart.columns)
        for (const auto& c : chart.columns->columnlist)
            if (c->datatype == "String")
                for (const std::string& s : c->strings)
                    zonenames.push_back(QString::fromStdString(s));
    for (const QString& s : zonenames)
        texts.push_back(&s);
    bool ascii = true;
    for (const QString* t : texts)
        for (QChar ch : *t)
            ascii = ascii && ch.unicode() < 0x80;
    if (ascii) {
        pdfendencoding();
        return {};
    }
    return " " + pdffontentries(texts);
}

// Writes the fixed objects 1 to 5 and opens object 6, the page content. Its dictionary needs the
// length of the content, which is known only after drawing, so pdftail completes it. Each offset
// has to be stored directly before the line that starts its object.
void Tstratchartdraw::pdfhead() {
    pdfpos = 0;
    pdffile.clear();
    auto offset = [this] {
        char buf[16];
        // A cross-reference entry needs exactly ten digits. Object 1 follows the 8 characters of
        // the first line and its line end, so its offset is 0000000010.
        std::snprintf(buf, sizeof buf, "%010lld", static_cast<long long>(pdfpos));
        return std::string(buf);
    };
    pdfoffsets.clear();
    pdfline("%PDF-1.4");
    pdfoffsets.push_back(offset());
    pdfline("1 0 obj <</Type /Catalog /Pages 2 0 R>>");
    pdfline("endobj");
    pdfoffsets.push_back(offset());
    pdfline("2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>");
    pdfline("endobj");
    pdfoffsets.push_back(offset());
    pdfline("3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 " + std::to_string(chart.chartwidth) +
            " " + std::to_string(chart.chartheight) + "] /Contents 6 0 R>>");
    pdfline("endobj");
    pdfoffsets.push_back(offset());
    // GS1 and GS2 are the fill opacities that the silhouette and bar drawing refer to by name.
    pdfline("4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> /GS2 <</ca 0.5>> >>");
    pdfline(">>");
    pdfline("endobj");
    pdfoffsets.push_back(offset());
    pdfline("5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica" + fontentries() + ">>");
    pdfline("endobj");
    pdfoffsets.push_back(offset());
    pdfline("6 0 obj");
    pdfstreamcnt = 0;
    pdfs.clear();
}

void Tstratchartdraw::pdftail() {
    pdfline("<< /Length " + std::to_string(pdfstreamcnt) + ">>");
    pdfline("stream");
    // The line end that pdfline adds here is not part of /Length; it separates the content from
    // endstream.
    pdfline(pdfs);
    pdfline("endstream");
    pdfline("endobj");
    // Taken before the table is written, since startxref must give the position of the word xref.
    const int64_t xref = pdfpos;
    pdfline("xref");
    pdfline("0 7");
    // The table begins with the entry for the unused object 0, which makes seven entries with the
    // six objects, as in /Size.
    pdfline("0000000000 65535 f");
    for (const std::string& o : pdfoffsets)
        pdfline(o + " 00000 n");
    pdfline("trailer <</Size 7/Root 1 0 R>>");
    pdfline("startxref");
    pdfline(std::to_string(xref));
    pdfline("%%EOF");
    pdfendencoding();
}

// Draws the whole chart and, if an export flag is set, fills svgfile or pdffile. With resetscale
// each panel's start field is replaced by the value found in its data; without it the typed starts
// are used.
void Tstratchartdraw::redrawchart(bool resetscale) {
    messages.clear();
    const int w = std::max(1, chart.chartwidth), h = std::max(1, chart.chartheight);
    if (bitmap.width() != w || bitmap.height() != h)
        bitmap = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    font = QFont(chart.fontname);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(chart.fontsizepicked))));
    metrics = std::make_unique<QFontMetricsF>(font);
    // The cached layouts and widths belong to the former font.
    zonetexts.clear();
    chart.fontsize = static_cast<int32_t>(chart.fontsizepicked);
    QPainter painter(&bitmap);
    // canvas points to a local painter and is set back to null at the end, so the drawing methods
    // can be used only during this call.
    canvas = &painter;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(font);
    if (svgwrite) {
        svgfile.clear();
        svgline(
            "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
            "viewBox=\"0 0 " +
            std::to_string(chart.chartwidth) + " " + std::to_string(chart.chartheight) +
            "\" width=\"100%\" height=\"100%\">");
    } else if (pdfwrite) {
        // Has to come before any drawing, because it empties the content stream and sets its count
        // to zero.
        pdfhead();
    }
    painter.fillRect(QRectF(0, 0, w, h), Qt::white);
    double valmin = chart.valmin, step = chart.step, valmax = chart.valmax;
    int fault = 1, decimals = chart.maxdecimals;
    // SCALE needs the smaller level first, which depends on the direction of the levels. When it
    // fails, for example because the levels stand the wrong way round, the chart keeps its former
    // ticks.
    if (chart.depthCheck)
        SCALE(chart.toplevel, chart.bottomlevel, chart.leveltick, valmin, step, valmax, fault, decimals);
    else
        SCALE(chart.bottomlevel, chart.toplevel, chart.leveltick, valmin, step, valmax, fault, decimals);
    if (fault == 0) {
        chart.valmin = valmin;
        chart.step = step;
        chart.valmax = valmax;
        chart.maxdecimals = decimals;
    }
    double x = chart.leftmargin;
    for (size_t g = 1; g <= chart.graphs.size(); ++g) {
        redrawgraph(static_cast<int>(g), x, resetscale);
        // Panels stand side by side, each as far from the next as its own graphwidth, which
        // already includes the 20 pixel gap.
        x += chart.graphs[g - 1].graphwidth;
    }
    painter.end();
    canvas = nullptr;
    // The flags are read again here: a rejected start value has switched them off, and the
    // unfinished document then gets no closing lines.
    if (svgwrite)
        svgline("</svg>");
    else if (pdfwrite)
        pdftail();
}

namespace {

// A short write counts as a failure, so the callback reports success only when all bytes were
// accepted.
bool chartsavebytes(const QString& filename, const std::string& bytes, QString& error) {
    return savefile(
        filename,
        [&bytes](QIODevice& device) {
            return device.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size());
        },
        error);
}

} // namespace

// Redraws the chart with one output flag on and saves the text collected meanwhile, so an export
// also refreshes the bitmap and replaces the messages. Returns false if a panel's start value was
// rejected or saving failed.
bool Tstratchartdraw::exportdocument(const QString& filename, bool pdf) {
    exportfailed = false;
    svgwrite = !pdf;
    pdfwrite = pdf;
    redrawchart(false);
    svgwrite = pdfwrite = false;
    // Taking the text by move avoids a copy of a possibly large document. The members are then
    // cleared, since a moved-from string has no defined content.
    const std::string document = std::move(pdf ? pdffile : svgfile);
    svgfile.clear();
    pdffile.clear();
    pdfs.clear();
    if (exportfailed)
        return false;
    QString error;
    if (!chartsavebytes(filename, document, error)) {
        // Reported after the redraw, which empties the message list at its start, so the error
        // stays in it.
        message(error);
        return false;
    }
    return true;
}

bool Tstratchartdraw::exportsvg(const QString& filename) { return exportdocument(filename, false); }

bool Tstratchartdraw::exportpdf(const QString& filename) { return exportdocument(filename, true); }

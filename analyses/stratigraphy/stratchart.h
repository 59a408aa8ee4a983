// Drawing of the stratigraphic chart: the level and value coordinates, the axis scaling, the eight
// column renderers and the whole-chart redraw. Every drawing step paints the chart's bitmap and,
// while an export runs, writes the same shape as an SVG element or as PDF content operators, so
// that the three outputs show one picture. No widgets: the window supplies the message display.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QStaticText>
#include <QImage>
#include <QString>

#include "app/stratchartmodel.h"
#include "numlib/types.h"

class QPainter;

// Nelder's axis scaling (AS 96): a scale of about N ticks covering FMN to FMX, with the number of
// label decimals. IFAULT = 1 (outputs untouched) when FMN > FMX, N < 2 or a bound is not finite.
void SCALE(double FMN, double FMX, int N, double& VALMIN, double& STEP, double& VALMAX, int& IFAULT, int& maxdecimals);

// One named stratigraphic unit of the zone colour table.
struct Tstratzone {
    const char* name;
    uint8_t r, g, b;
};
// The 175 units of the international chronostratigraphic colour chart, in search order.
const std::array<Tstratzone, 175>& stratzones();
// Opaque colour of the zone with exactly this name (case and blanks count); white when none.
uint32_t zonecolor(const QString& name);

// A chart point in single precision, as paths and polygons carry them.
struct Tchartpoint {
    float x, y;
};

class Tstratchartdraw {
public:
    explicit Tstratchartdraw(Tstratchartmodel& chart);

    Tstratchartmodel& chart;
    QImage bitmap; // chartwidth x chartheight after every redraw
    // Shows a message to the user (the window routes it to an error dialog). Without one,
    // messages are only collected.
    std::function<void(const QString&)> showmessage;
    QStringList messages; // every message of the last redraw, in order

    // Export state: at most one flag is set; the documents are assembled in memory.
    bool svgwrite = false, pdfwrite = false;
    std::string svgfile; // the SVG document being written
    std::string pdffile; // the PDF document being written
    std::string pdfs;    // the PDF page's content stream
    int64_t pdfpos = 0, pdfstreamcnt = 0;
    std::vector<std::string> pdfoffsets; // objects 1 to 6, as ten digits
    bool exportfailed = false;           // the redraw met an error that ends the export

    // Level d to bitmap y.
    double dconvert(double d) const;
    // Level d and value x of panel g (from 1) to bitmap y and x.
    void transpoint(int g, double startx, double& d, double& x) const;
    // Level and value both within the shown ranges (bounds included).
    bool inside(int g, double d, double x) const;
    // Text turned by angle degrees (positive: clockwise) with its box's corner at (x, y).
    void TextOutA(double x, double y, double angle, const QString& text);

    // Draws the whole chart; resetscale starts every column's value axis at its smallest value
    // and writes that into the panel's X start.
    void redrawchart(bool resetscale);
    // Draws panel g's column (g from 1) with its left edge at startx.
    void redrawgraph(int g, double startx, bool resetscale);

    // Runs one redraw into an SVG or PDF document and saves it under filename. False, with the
    // message shown, when the redraw failed or the file could not be written; the old file is
    // then left as it was.
    bool exportsvg(const QString& filename);
    bool exportpdf(const QString& filename);

    // The document texts on their own (for the writers and the tests).
    static std::string svgcolor(uint32_t col);
    static std::string pdfcolor(uint32_t col);
    static std::string pdfellipse(double x, double y, double xrad, double yrad, bool stroke, bool fill, bool mask,
                                  const std::string& strokecolor, const std::string& fillcolor, double width,
                                  const std::string& opaq, const std::string& trans);
    void pdfstream(const std::string& s);
    void pdftext(const QString& s, double x, double y, uint32_t col, int fontsize);

    // Renderers of the eight column types; depths are the sorted present levels (from 1), rows[i]
    // the stored row of depths[i].
    void drawpolyline(int g, double startx, const TarrayD& depths, const TarrayD& vec);
    void drawdots(int g, double startx, const TarrayD& depths, const TarrayD& vec);
    void drawsilhouette(int g, double startx, const TarrayD& depths, const TarrayD& vec);
    void drawbars(int g, double startx, const TarrayD& depths, const TarrayD& vec);
    void drawstack(int g, double startx, const TarrayD& depths, const std::vector<int>& rows);
    void drawspindle(int g, double startx, const TarrayD& depths, const std::vector<int>& rows);
    void drawzones(int g, double startx, const TarrayD& depths, const std::vector<int>& rows,
                   const TStringList& strings);

private:
    QPainter* canvas = nullptr;
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics; // of font, for one redraw
    // Per redraw: the drawn form, width and colour of each zone name met so far.
    struct Tzonetext {
        QStaticText text;
        double width = 0;
        uint32_t colour = 0;
    };
    QHash<QString, Tzonetext> zonetexts;
    const Tzonetext& zonetext(const QString& name);
    uint32_t fillcolor = 0xFF000000u;

    void message(const QString& text);
    bool exportdocument(const QString& filename, bool pdf);
    void pdfline(const std::string& s);
    void svgline(const std::string& s);
    void pdfhead();
    void pdftail();
    void line(double x1, double y1, double x2, double y2);
    void textbox(const QString& text, double x, double y, double w, double h, int align);
    double textwidth(const QString& text) const;
    double textheight() const;
    void writepath(const std::vector<Tchartpoint>& points, int kind);
    void rectangle(double left, double top, double width, double height, uint32_t fill, bool fillopaque);
    std::string fontentries() const;
    bool panelcolumns(const Tspanel& p, int& first, int& last) const;
    bool bandcolumns(const Tspanel& p, int& first, int& k) const;
};

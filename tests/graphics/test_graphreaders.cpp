// Exported documents in real readers: xmllint and rsvg-convert for SVG, qpdf and pdftoppm for PDF,
// and the pictures they render compared with the bitmap of the same pass.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>

#include <cmath>

#include "graphtestutil.h"

namespace {

using Tadder = void (*)(grcontext*, int, TAlphaColor, double, double);

// A scatter graph of the sixteen symbols in four colours, with a filled frame.
void buildscatter(grcontext* grc) {
    // Calling the symbols through one table works only while all sixteen functions share the
    // Tadder signature. The order decides each symbol's place and colour, and the table length
    // must match the 16 in the loop below.
    const Tadder adders[16] = {adddot,          addcross,   addsquare,         addcrossx,      addtriangle,
                               addcircle,       adddiamond, addlinesymbol,     addbarsymbol,   addfilledsquare,
                               addstar,         addoval,    addfilledtriangle, addinvtriangle, addfilledinvtriangle,
                               addfilleddiamond};
    const TAlphaColor colours[4] = {0xFFE00000, 0xFF0000C0, 0xFF008000, 0xFF000000};
    grc->symbolsize = 3;
    // The symbols fill a grid of four columns and four rows, and i % 4 also picks the colour. Each
    // row is shifted right by 0.1 against the one before, so no two symbols share an x: i = 6
    // lands at x = 2.6, y = 1.5 in the third colour.
    for (int i = 0; i < 16; ++i)
        adders[i](grc, i % 4, colours[i % 4], i % 4 + 0.5 + 0.1 * (i / 4), i / 4 + 0.5);
    autoscale(grc, true, true);
}

// A full graph: axes with titles, legend, grid, a dashed line, error bars, a polyline, a filled
// transparent polygon, labels and a non-ASCII title.
void buildfull(grcontext* grc) {
    grc->axes = true;
    grc->grid = true;
    grc->xlabeltext = QString::fromUtf8("Länge (mm)");
    grc->ylabeltext = "Count";
    std::vector<double> xs, ys;
    // 201 points with x from 0 to 10 in steps of 0.05. The curve stays within 1 to 9, and its last
    // point is about (10, 2.82).
    for (int i = 0; i <= 200; ++i) {
        xs.push_back(i / 20.0);
        ys.push_back(5 + 4 * std::sin(i / 20.0));
    }
    auto poly = std::make_unique<grobject>();
    poly->otyp = otype::Polyline;
    poly->Color = 0xFF0000FF;
    poly->pointlistx = xs;
    poly->pointlisty = ys;
    // The graph takes ownership here and poly is null afterwards, so every field has to be set
    // before this call.
    addobject(grc, std::move(poly));
    auto gon = std::make_unique<grobject>();
    gon->otyp = otype::Polygon;
    gon->Color = 0xFF008000;
    gon->fillColor = 0xFF00C000;
    gon->transparent = true;
    gon->pointlistx = {1, 4, 3};
    gon->pointlisty = {1, 2, 6};
    addobject(grc, std::move(gon));
    addline(grc, 1, 0xFFFF0000, TStrokeDash::Dash, 0, 9, 10, 1, 2);
    addvertbarline(grc, 1, 0xFF000000, TStrokeDash::Solid, 6, 8, 7);
    addhorizbarline(grc, 1, 0xFF000000, TStrokeDash::Solid, 6, 8, 3);
    addfilledsquare(grc, 2, 0xFFE00000, 7, 7);
    addtext(grc, 2, 0xFF000000, "label", true, 7.2, 7);
    autoscale(grc, true, true);
}

// Share of pixels of a that differ by more than `level` in some channel from every pixel of b
// within one pixel's distance. The one-pixel frame outline is left out: readers snap hairlines to
// whole pixels (poppler draws it as one black row where the bitmap has two grey ones).
double differingshare(const QImage& a, const QImage& b, int level) {
    // Both images lose their alpha channel, so only red, green and blue are compared. Scaling b to
    // the size of a lets one pair of coordinates address both.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32).scaled(x.size());
    // One channel is enough to differ, and the limit itself still counts as equal: at level 96,
    // values 255 and 159 match while 255 and 158 do not.
    auto differs = [level](QRgb p, QRgb q) {
        return std::abs(qRed(p) - qRed(q)) > level || std::abs(qGreen(p) - qGreen(q)) > level ||
               std::abs(qBlue(p) - qBlue(q)) > level;
    };
    long long n = 0;
    const int W = x.width(), H = x.height();
    // The frame runs 60 pixels in from the left and right edges and 70 from the top and bottom.
    // Each side is skipped as a band five pixels wide, two on either side of the line: in a page
    // 640 wide the right band covers columns 578 to 582.
    auto onframe = [W, H](int c, int r) {
        const bool rows = r >= 68 && r <= 72 && c >= 58 && c <= W - 58;
        const bool rows2 = r >= H - 72 && r <= H - 68 && c >= 58 && c <= W - 58;
        const bool cols = c >= 58 && c <= 62 && r >= 68 && r <= H - 68;
        const bool cols2 = c >= W - 62 && c <= W - 58 && r >= 68 && r <= H - 68;
        return rows || rows2 || cols || cols2;
    };
    for (int r = 0; r < H; ++r)
        for (int c = 0; c < W; ++c) {
            if (onframe(c, r))
                continue;
            // Searches the 3 x 3 block of b around this pixel and stops at the first match, so an
            // edge drawn one pixel off is not counted. The search goes from a to b only, which
            // makes the argument order matter: the callers pass the bitmap first.
            bool near = false;
            for (int dr = -1; dr <= 1 && !near; ++dr)
                for (int dc = -1; dc <= 1 && !near; ++dc) {
                    const int rr = r + dr, cc = c + dc;
                    // Neighbours beyond the border are passed over; a corner pixel has four
                    // candidates instead of nine.
                    if (rr >= 0 && rr < y.height() && cc >= 0 && cc < y.width())
                        near = !differs(x.pixel(c, r), y.pixel(cc, rr));
                }
            if (!near)
                ++n;
        }
    // The skipped frame pixels still count in the total. For a 600 x 400 page a share of 0.001
    // therefore means 240 pixels.
    return static_cast<double>(n) / (x.width() * x.height());
}

// Keeps the pictures for a look when TAVO_RENDER_DIR names a folder.
void keep(const QImage& image, const QString& name) {
    // An unset or empty variable turns this off. The result of the save is ignored, so an
    // unwritable folder does not fail a test.
    const QString dir = qEnvironmentVariable("TAVO_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(dir).filePath(name));
}

TEST(Readers, SvgIsValidAndLooksLikeTheBitmap) {
    if (!havetool("xmllint") || !havetool("rsvg-convert"))
        GTEST_SKIP() << "xmllint or rsvg-convert missing";
    Tgraphfixture f(600, 400);
    f.grc->blue = true;
    buildscatter(f.grc);
    // The test makes no drawgraph call of its own: f.bitmap is read only after this export and
    // holds the picture of that pass.
    const std::string svg = f.svg();
    const QString path = QString::fromStdString(writetemp("scatter.svg", svg));
    std::string out;
    EXPECT_EQ(runtool("xmllint", {"--noout", path}, &out), 0) << out;
    const QString png = path + ".png";
    // The white background makes areas the document leaves unpainted white rather than
    // transparent, as the comparison with the bitmap needs. This is an ASSERT because everything
    // below reads the PNG.
    ASSERT_EQ(runtool("rsvg-convert", {"-w", "600", "-h", "400", "-b", "white", "-o", png, path}, &out), 0) << out;
    QImage rendered(png);
    // Also catches a PNG that could not be loaded, since a null image has size 0 x 0.
    ASSERT_EQ(rendered.size(), QSize(600, 400));
    keep(f.bitmap, "scatter-bitmap.png");
    keep(rendered, "scatter-svg.png");
    // Edges are anti-aliased a little differently; shapes and colours are the same.
    EXPECT_LT(differingshare(f.bitmap, rendered, 96), 0.001);
}

TEST(Readers, PdfIsValidAndLooksLikeTheBitmap) {
    if (!havetool("qpdf") || !havetool("pdftoppm"))
        GTEST_SKIP() << "qpdf or pdftoppm missing";
    Tgraphfixture f(600, 400);
    f.grc->blue = true;
    buildscatter(f.grc);
    const std::string pdf = f.pdf();
    const QString path = QString::fromStdString(writetemp("scatter.pdf", pdf));
    std::string out;
    EXPECT_EQ(runtool("qpdf", {"--check", path}, &out), 0) << out;
    // Damage that qpdf can work around is reported as a warning, so the text is checked as well as
    // the exit code.
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    // One point per pixel at 72 dots per inch.
    ASSERT_EQ(runtool("pdftoppm", {"-png", "-r", "72", "-singlefile", path, path}, &out), 0) << out;
    // With -singlefile the reader adds only the extension to the output root, without a page
    // number: scatter.pdf becomes scatter.pdf.png.
    QImage rendered(path + ".png");
    ASSERT_EQ(rendered.size(), QSize(600, 400));
    keep(rendered, "scatter-pdf.png");
    EXPECT_LT(differingshare(f.bitmap, rendered, 96), 0.001);
}

TEST(Readers, DocumentsOfAFreshGraphAndOfOddSizes) {
    if (!havetool("xmllint") || !havetool("qpdf"))
        GTEST_SKIP() << "xmllint or qpdf missing";
    // With margins of 60 and 70 pixels on each side, 120 x 140 leaves a plot area of 0 x 0, and
    // 2000 x 150 leaves one only 10 pixels high. The files are overwritten on each round, after
    // the readers have finished with them.
    for (QSize size : {QSize(120, 140), QSize(601, 433), QSize(2000, 150)}) {
        Tgraphfixture f(size.width(), size.height());
        f.range(0, 1, 0, 1);
        adddot(f.grc, 0, 0xFF000000, 0.5, 0.5);
        const QString svg = QString::fromStdString(writetemp("fresh.svg", f.svg()));
        const QString pdf = QString::fromStdString(writetemp("fresh.pdf", f.pdf()));
        std::string out;
        EXPECT_EQ(runtool("xmllint", {"--noout", svg}, &out), 0) << out;
        EXPECT_EQ(runtool("qpdf", {"--check", pdf}, &out), 0) << out;
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    }
}

TEST(Readers, FullGraphInAllReaders) {
    if (!havetool("xmllint") || !havetool("rsvg-convert") || !havetool("qpdf") || !havetool("pdftoppm") ||
        !havetool("pdftotext"))
        GTEST_SKIP() << "a reader is missing";
    Tgraphfixture f(640, 480);
    buildfull(f.grc);
    f.grc->title = QString::fromUtf8("Größe – Schädel");
    const QString svg = QString::fromStdString(writetemp("full.svg", f.svg()));
    const QString pdf = QString::fromStdString(writetemp("full.pdf", f.pdf()));
    std::string out;
    EXPECT_EQ(runtool("xmllint", {"--noout", svg}, &out), 0) << out;
    EXPECT_EQ(runtool("qpdf", {"--check", pdf}, &out), 0) << out;
    EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
    // The final dash sends the text to standard output, where out collects it. Finding the
    // umlauts, the sharp s and the dash again shows that the PDF's characters map back to Unicode,
    // which a picture comparison cannot tell.
    ASSERT_EQ(runtool("pdftotext", {"-layout", pdf, "-"}, &out), 0);
    EXPECT_NE(out.find("Größe – Schädel"), std::string::npos) << out;
    EXPECT_NE(out.find("Länge (mm)"), std::string::npos) << out;
    EXPECT_NE(out.find("label"), std::string::npos) << out;
    ASSERT_EQ(runtool("rsvg-convert", {"-w", "640", "-h", "480", "-b", "white", "-o", svg + ".png", svg}, &out), 0)
        << out;
    ASSERT_EQ(runtool("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, pdf}, &out), 0) << out;
    const QImage fromsvg(svg + ".png"), frompdf(pdf + ".png");
    keep(f.bitmap, "full-bitmap.png");
    keep(fromsvg, "full-svg.png");
    keep(frompdf, "full-pdf.png");
    // The plot area, apart from the text label, looks the same; texts differ by font.
    const QRect area(62, 72, 640 - 124, 480 - 144);
    // Cropping removes the title and the axis texts, but "label" stays inside. The limit of 0.01,
    // about 1733 of the 516 x 336 pixels, leaves room for its different font.
    QImage a = f.bitmap.copy(area), b = fromsvg.copy(area), c = frompdf.copy(area);
    EXPECT_LT(differingshare(a, b, 96), 0.01);
    EXPECT_LT(differingshare(a, c, 96), 0.01);
}

// Ellipses (filled, transparent, dashed, turned), colour circles, group hulls, ellipses, labels and
// the spanning tree of three groups.
void builddecorations(grcontext* grc) {
    grc->filledpoly = true;
    grc->colorscalemin = 0;
    grc->colorscalemax = 4;
    // Element 0 of each array is a filler, because the data rows count from 1. The loop appends to
    // all four together, so row i describes the same point in each.
    TarrayD x(1, 0.0), y(1, 0.0);
    TarrayI groups(1, 0);
    TarrayCol colours(1, 0);
    const TAlphaColor palette[3] = {0xFFE00000, 0xFF0000C0, 0xFF008000};
    for (int i = 1; i <= 45; ++i) {
        // Rows 1 to 15 give g = 0, 16 to 30 give 1 and 31 to 45 give 2; the stored group number is
        // g + 1.
        const int g = (i - 1) / 15;
        // The fractional parts of multiples of two irrational numbers scatter the points evenly
        // and identically on every run, without a random generator. Row 1 has u = 0.618 and v =
        // 0.414, which puts it at about (3.24, 3.32).
        const double u = i * 0.6180339887 - std::floor(i * 0.6180339887);
        const double v = i * 0.4142135623 - std::floor(i * 0.4142135623);
        x.push_back(2 + 3 * g + 2 * u);
        // The share of u in y ties it to x, so the groups are slanted and their ellipses come out
        // turned.
        y.push_back(2 + 1.5 * g + 2 * v + 0.8 * u);
        groups.push_back(g + 1);
        colours.push_back(palette[g]);
        adddot(grc, 2, palette[g], x.back(), y.back());
    }
    addconvexhulls(grc, x, y, groups, 3, colours, false);
    addgroupellipses(grc, x, y, groups, colours, false);
    addgrouplabels(grc, x, y, groups, QStringList{"one", "two", "three"}, false);
    // The 45 is the number of points and must follow the loop above.
    addmst(grc, x, y, 45, false);
    addellipse(grc, 1, 0xFF800080, TStrokeDash::Dash, 0, false, 10, 2, 1.5, 0.6, 0.5, true);
    // The values 0 to 4 run through the whole colour scale set above, both ends included, while
    // the flag alternates from circle to circle.
    for (int k = 0; k < 5; ++k)
        addcolorcircle(grc, 1, k % 2 == 1, 1 + k, 9, 0.4, k);
    autoscale(grc, true, true);
}

// A pixelated matrix with contour lines, clipped to the ternary triangle.
void buildmatrix(grcontext* grc) {
    TarrayDD m = makematrix(30, 40);
    for (int i = 1; i <= 30; ++i)
        for (int j = 1; j <= 40; ++j)
            m[i][j] = std::sin(i / 5.0) * std::cos(j / 7.0);
    // One missing cell makes both the matrix and the contour lines deal with a gap.
    m[3][4] = MISSING;
    grc->colorscalemin = -1;
    grc->colorscalemax = 1;
    addmatrix(grc, m, 0, 2, false, 0, 0, 1, 1);
    addcontours(grc, m, false, {0}, {0}, 5, 0, 0, 1, 1, MISSING, 0, 0xFF000000);
    // The axes are set by hand to the 0 to 1 extent given to the matrix and the contours, instead
    // of by autoscale. The call to updatescale has to come after these assignments.
    grc->xscalestart = grc->yscalestart = 0;
    grc->xscaleend = grc->yscaleend = 1;
    updatescale(grc);
}

// A deformation grid coloured by area change.
void buildtpsgrid(grcontext* grc) {
    grc->colorscheme = 2;
    double x0 = -0.5, y0 = -0.5, x1 = 1.5, y1 = 1.5;
    // Five landmarks follow the filler at index 0: the corners of the unit square and its centre,
    // then their moved positions. The third, for example, goes from (1, 1) to (1.2, 1). The grid
    // limits reach half a unit beyond the square on each side.
    addtpsgrid(grc, {0, 0, 1, 1, 0, 0.5}, {0, 0, 0, 1, 1, 0.5}, {0, 0.1, 1, 1.2, 0, 0.6}, {0, 0, 0.1, 1, 0.9, 0.4}, 5,
               true, x0, y0, x1, y1, 15);
    autoscale(grc, true, true);
}

TEST(Readers, EngineFourKindsInAllReaders) {
    if (!havetool("xmllint") || !havetool("rsvg-convert") || !havetool("qpdf") || !havetool("pdftoppm"))
        GTEST_SKIP() << "a reader is missing";
    const std::pair<const char*, void (*)(grcontext*)> builders[] = {
        {"decorations", builddecorations}, {"matrix", buildmatrix}, {"tpsgrid", buildtpsgrid}};
    for (const auto& [name, build] : builders) {
        // Adds the builder's name to any failure message. A failed ASSERT leaves the whole test,
        // so the builders after it do not run.
        SCOPED_TRACE(name);
        Tgraphfixture f(640, 480);
        build(f.grc);
        const QString svg = QString::fromStdString(writetemp(std::string(name) + ".svg", f.svg()));
        const QString pdf = QString::fromStdString(writetemp(std::string(name) + ".pdf", f.pdf()));
        std::string out;
        EXPECT_EQ(runtool("xmllint", {"--noout", svg}, &out), 0) << out;
        EXPECT_EQ(runtool("qpdf", {"--check", pdf}, &out), 0) << out;
        EXPECT_EQ(out.find("WARNING"), std::string::npos) << out;
        ASSERT_EQ(runtool("rsvg-convert", {"-w", "640", "-h", "480", "-b", "white", "-o", svg + ".png", svg}, &out), 0)
            << out;
        ASSERT_EQ(runtool("pdftoppm", {"-png", "-r", "72", "-singlefile", pdf, pdf}, &out), 0) << out;
        const QImage fromsvg(svg + ".png"), frompdf(pdf + ".png");
        // Draws the graph again after both exports, so the bitmap compared below comes from a
        // plain drawing pass.
        drawgraph(f.grc);
        keep(f.bitmap, QString(name) + "-bitmap.png");
        keep(fromsvg, QString(name) + "-svg.png");
        keep(frompdf, QString(name) + "-pdf.png");
        // The plot area without the labels (texts differ by font).
        const QRect area(62, 72, 640 - 124, 480 - 144);
        const QImage a = f.bitmap.copy(area), b = fromsvg.copy(area), c = frompdf.copy(area);
        EXPECT_LT(differingshare(a, b, 96), 0.01);
        EXPECT_LT(differingshare(a, c, 96), 0.01);
    }
}

} // namespace

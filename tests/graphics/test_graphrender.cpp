// The render pass and the SVG and PDF documents.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <regex>

#include <QFile>
#include <QLocale>

#include "graphtestutil.h"

namespace {

// Checks the cross-reference table of a PDF written by the engine: every entry points at the
// start of its object, startxref at the table. Returns the number of objects (without 0).
int checkxref(const std::string& pdf) {
    const size_t sx = pdf.rfind("startxref\r\n");
    EXPECT_NE(sx, std::string::npos);
    const long ox = std::stol(pdf.substr(sx + 11));
    EXPECT_EQ(pdf.compare(static_cast<size_t>(ox), 6, "xref\r\n"), 0);
    const auto lines = splitlines(pdf.substr(static_cast<size_t>(ox)));
    const int count = std::stoi(lines[1].substr(2));
    EXPECT_EQ(lines[2], "0000000000 65535 f");
    for (int i = 1; i < count; ++i) {
        const std::string& e = lines[static_cast<size_t>(2 + i)];
        EXPECT_EQ(e.size(), 18u); // 20 bytes with CR LF
        EXPECT_EQ(e.substr(10), " 00000 n");
        const long off = std::stol(e.substr(0, 10));
        const std::string head = std::to_string(i) + " 0 obj";
        EXPECT_EQ(pdf.compare(static_cast<size_t>(off), head.size(), head), 0) << "object " << i;
    }
    return count - 1;
}

struct Thookscope {
    Tgraphhooks saved = graphhooks();
    ~Thookscope() { graphhooks() = saved; }
};

TEST(RenderPass, EmptyGraphSvgDocument) {
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    const std::string svg = f.svg();
    const std::string expected =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
        "viewBox=\"0 0 600 400\" width=\"100%\" height=\"100%\">\n"
        "<defs>\n"
        "  <clipPath id=\"cliprect\">\n"
        "    <rect x=\"60\" y=\"70\" width=\"480\" height=\"260\" />\n"
        "  </clipPath>\n"
        "</defs>\n"
        "<rect width=\"480\" height=\"260\" x=\"60\" y=\"70\" stroke=\"black\" fill=\"none\"/>\n"
        "<g clip-path=\"url(#cliprect)\">\n"
        "</g>\n"
        "</svg>\n";
    EXPECT_EQ(svg, expected);
    // The frame is drawn on the bitmap, the plot area stays white.
    EXPECT_EQ(f.bitmap.pixel(300, 200), 0xFFFFFFFFu);
    EXPECT_LT(qRed(f.bitmap.pixel(60, 200)), 200);
    EXPECT_EQ(f.grc->thumbnail.size(), QSize(80, 80));
}

TEST(RenderPass, EmptyGraphPdfDocument) {
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    const std::string pdf = f.pdf();
    const std::string content = "1 w 0 0 0 RG 60 70 480 260 re S \r\nq 60 70 480 260 re W n \r\nQ \r\n";
    const std::string head =
        "%PDF-1.4\r\n"
        "1 0 obj <</Type /Catalog /Pages 2 0 R>>\r\nendobj\r\n"
        "2 0 obj <</Type /Pages /Kids [3 0 R] /Count 1>>\r\nendobj\r\n"
        "3 0 obj<</Type /Page /Parent 2 0 R /Resources 4 0 R /MediaBox [0 0 600 400] "
        "/Contents 6 0 R>>\r\nendobj\r\n"
        "4 0 obj<</Font <</F1 5 0 R>> /ExtGState << /GS1 <</ca 0.25>> >>\r\n>>\r\nendobj\r\n"
        "5 0 obj<</Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding>>\r\nendobj\r\n"
        "6 0 obj\r\n<< /Length " +
        std::to_string(content.size()) + ">>\r\nstream\r\n" + content + "\r\nendstream\r\nendobj\r\n";
    ASSERT_EQ(pdf.substr(0, head.size()), head);
    EXPECT_EQ(pdf.find("%PDF-1.4\r\n1 0 obj"), 0u); // object 1 at byte 10
    EXPECT_EQ(pdf.find("/ProcSet"), std::string::npos);
    EXPECT_NE(pdf.find("xref\r\n0 7\r\n0000000000 65535 f\r\n0000000010 00000 n\r\n"), std::string::npos);
    EXPECT_NE(
        pdf.find("trailer <</Size 7/Root 1 0 R>>\r\nstartxref\r\n" + std::to_string(head.size()) + "\r\n%%EOF\r\n"),
        std::string::npos);
    EXPECT_EQ(checkxref(pdf), 6);
    EXPECT_EQ(pdfcontent(), content);
}

TEST(RenderPass, BlueFrameAndMatrixWithoutImageObject) {
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    f.grc->blue = true;
    auto m = std::make_unique<grobject>();
    m->otyp = otype::Matrix;
    m->matrix = makematrix(2, 2, 1);
    addobject(f.grc, std::move(m));
    const std::string svg = f.svg();
    EXPECT_TRUE(hasline(svg, "<rect width=\"480\" height=\"260\" x=\"60\" y=\"70\" stroke=\"black\" "
                             "fill=\"rgb(173,216,230)\"/>"));
    EXPECT_EQ(f.bitmap.pixel(300, 200), 0xFFADD8E6u);
    const std::string pdf = f.pdf();
    EXPECT_TRUE(hasline(pdf, "1 w 0.678 0.847 0.902 rg 0 0 0 RG 60 70 480 260 re B "));
    // A Matrix without an extent (its rectangle is a point) draws nothing and gets no image object.
    EXPECT_EQ(pdf.find("/ProcSet"), std::string::npos);
    EXPECT_EQ(checkxref(pdf), 6);
}

TEST(RenderPass, LayersThenGridInOrder) {
    Thookscope scope;
    graphhooks().drawgrid = [](grcontext* grc, Tcanvas&) {
        if (grc->svg)
            grc->svgfile.writeln("<!-- grid -->");
    };
    Tgraphfixture f;
    f.range(0, 10, 0, 10);
    f.grc->grid = true;
    addsquare(f.grc, 1, 0xFF000000, 1, 1);
    adddot(f.grc, 0, 0xFF000000, 2, 2);
    addsquare(f.grc, 1, 0xFF000000, 3, 3);
    addcircle(f.grc, 3, 0xFF000000, 4, 4);
    addcross(f.grc, 2, 0xFF000000, 5, 5);
    const auto lines = splitlines(f.svg());
    std::vector<std::string> kinds;
    for (const auto& l : lines)
        if (l.rfind("<circle", 0) == 0 || l.rfind("<rect width=\"6\"", 0) == 0 || l.rfind("<path", 0) == 0 ||
            l == "<!-- grid -->")
            kinds.push_back(l.substr(0, l.find(' ')) + (l.find("cx=\"252\"") != std::string::npos ? "@4" : ""));
    const std::vector<std::string> expected = {"<circle", "<!--", "<rect", "<rect", "<path", "<circle@4"};
    EXPECT_EQ(kinds, expected);
    // Without the grid flag the hook is not called.
    f.grc->grid = false;
    EXPECT_FALSE(hasline(f.svg(), "<!-- grid -->"));
}

TEST(RenderPass, TitleWithTextWriters) {
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    f.grc->title = "a < b & c";
    const std::string svg = f.svg();
    EXPECT_TRUE(hasline(svg, "<text x=\"300\" y=\"45\" font-size=\"11\" text-anchor=\"middle\" fill=\"black\" "
                             "font-family=\"Arial\">a &#60; b &#38; c</text>"));
    // tw = 9 * 6 = 54: the PDF text starts at 300 - 27 = 273, 45 below the top.
    const std::string pdf = f.pdf();
    EXPECT_TRUE(hasline(pdfstream(pdf), "0 0 0 rg BT /F1 11 Tf 273 355 Td (a < b & c)Tj ET "));
    // Drawn on the bitmap above the plot area (in the canvas fill colour).
    bool drawn = false;
    for (int x = 273; x < 327; ++x)
        for (int y = 28; y < 42; ++y)
            drawn = drawn || f.bitmap.pixel(x, y) != 0xFFFFFFFFu;
    EXPECT_TRUE(drawn);
    // With the legend on no title is written anywhere.
    f.grc->legend = true;
    EXPECT_EQ(f.svg().find("<text"), std::string::npos);
    EXPECT_EQ(pdfstream(f.pdf()).find("BT"), std::string::npos);
    for (int x = 273; x < 327; ++x)
        for (int y = 28; y < 42; ++y)
            ASSERT_EQ(f.bitmap.pixel(x, y), 0xFFFFFFFFu);
}

TEST(RenderPass, FrameOffClipsOnlyTheDocuments) {
    for (bool frame : {true, false}) {
        Tgraphfixture f(600, 400);
        f.range(0, 10, 0, 10);
        f.grc->frame = frame;
        // A line 6 pixels wide along the left edge spans pixels 57 .. 63 (a point symbol there is
        // drawn whole whatever the frame).
        addline(f.grc, 0, 0xFFFF0000, TStrokeDash::Solid, 0, 2, 0, 8, 6);
        const std::string svg = f.svg();
        EXPECT_EQ(qRed(f.bitmap.pixel(58, 200)) == 255 && qGreen(f.bitmap.pixel(58, 200)) == 0, !frame);
        EXPECT_EQ(f.bitmap.pixel(62, 200), 0xFFFF0000u);
        EXPECT_NE(svg.find("<clipPath id=\"cliprect\">"), std::string::npos);
        EXPECT_NE(svg.find("<g clip-path=\"url(#cliprect)\">"), std::string::npos);
        EXPECT_EQ(svg.find("stroke=\"black\" fill=\"none\"/>") != std::string::npos, frame);
        EXPECT_NE(pdfstream(f.pdf()).find("q 60 70 480 260 re W n "), std::string::npos);
    }
}

// A point at a limit of the scale range is drawn whole, over the frame; lines and points beyond the
// range are still cut at it, and points inside keep to the clipped group of the documents.
TEST(RenderPass, PointsAtTheLimitsAreDrawnWhole) {
    Tgraphfixture f(600, 400); // plot area x 60 .. 540, y 70 .. 330
    f.range(0, 10, 0, 10);
    constexpr TAlphaColor red = 0xFFFF0000, blue = 0xFF0000FF, green = 0xFF00FF00;
    addfilledsquare(f.grc, 2, red, 10, 10);                      // the top right corner
    addfilledsquare(f.grc, 2, green, 5, 5);                      // inside, away from the frame
    addfilledsquare(f.grc, 2, green, 10.5, 5);                   // beyond the range: not drawn
    addline(f.grc, 1, blue, TStrokeDash::Solid, 5, 2, 20, 2, 3); // leaves the range: cut
    addbubble(f.grc, blue, 0, false, 0, 5, 1, 0);                // radius 48 pixels at the left edge
    const std::string svg = f.svg();
    const auto isred = [&](int x, int y) { return f.bitmap.pixel(x, y) == 0xFFFF0000u; };
    EXPECT_TRUE(isred(538, 72));                      // the inner quarter
    EXPECT_TRUE(isred(542, 72));                      // right of the frame
    EXPECT_TRUE(isred(538, 68));                      // above it
    EXPECT_TRUE(isred(542, 68));                      // the outer quarter
    EXPECT_EQ(f.bitmap.pixel(555, 200), 0xFFFFFFFFu); // the square beyond the range and the cut line
    EXPECT_EQ(f.bitmap.pixel(545, 278), 0xFFFFFFFFu);
    bool bubbleout = false; // the bubble's outline left of the frame, about 48 pixels from x = 60
    for (int x = 9; x <= 15; ++x)
        bubbleout = bubbleout || f.bitmap.pixel(x, 200) != 0xFFFFFFFFu;
    EXPECT_TRUE(bubbleout);
    // SVG: the corner square and the bubble stand between two clipped groups; the inner square
    // stays in one.
    const auto clipped = [](const std::string& svg, const std::string& element) {
        const size_t at = svg.find(element);
        EXPECT_NE(at, std::string::npos) << element;
        const std::string before = svg.substr(0, at);
        int depth = 0;
        for (size_t p = 0; (p = before.find("<g clip-path=", p)) != std::string::npos; ++p)
            ++depth;
        for (size_t p = 0; (p = before.find("</g>", p)) != std::string::npos; ++p)
            --depth;
        return depth > 0;
    };
    const std::string corner = "<rect width=\"6\" height=\"6\" x=\"537\" y=\"67\"",
                      bubble = "<circle cx=\"60\" cy=\"200\" r=\"48\"";
    EXPECT_FALSE(clipped(svg, corner));
    EXPECT_FALSE(clipped(svg, bubble));
    EXPECT_TRUE(clipped(svg, "<rect width=\"6\" height=\"6\" x=\"297\""));
    EXPECT_TRUE(clipped(svg, "<line x1=\"300\" y1=\"278\" x2=\"540\""));
    EXPECT_EQ(svg.find("x=\"567\""), std::string::npos); // the square beyond the range
    // PDF: the clip is ended around each of the two and begun again after it.
    const auto stream = splitlines(pdfstream(f.pdf()));
    EXPECT_EQ(std::count(stream.begin(), stream.end(), "Q "), 3);
    EXPECT_EQ(std::count(stream.begin(), stream.end(), "q 60 70 480 260 re W n "), 3);
    // Without the frame the bitmap is not clipped to the plot area, but the documents are: there
    // too the two points stand outside the clipped groups.
    f.grc->frame = false;
    const std::string plain = f.svg();
    EXPECT_FALSE(clipped(plain, corner));
    EXPECT_FALSE(clipped(plain, bubble));
    EXPECT_TRUE(clipped(plain, "<line x1=\"300\" y1=\"278\" x2=\"540\""));
}

TEST(RenderPass, TooSmallOrEmptyRangeLeavesEmptyFiles) {
    struct Case {
        int W, H;
        double x0, x1;
    };
    const Case cases[] = {{119, 300, 0, 1}, {300, 139, 0, 1}, {300, 300, 1, 1}, {300, 300, 2, 1}};
    for (const auto& c : cases) {
        Tgraphfixture f(c.W, c.H);
        f.bitmap.fill(Qt::black);
        f.range(c.x0, c.x1, 0, 1);
        adddot(f.grc, 0, 0xFFFF0000, 0.5, 0.5);
        EXPECT_EQ(f.svg(), "");
        EXPECT_EQ(f.pdf(), "");
        EXPECT_EQ(f.bitmap.pixel(c.W / 2, c.H / 2), 0xFFFFFFFFu);
        EXPECT_TRUE(f.grc->thumbnail.isNull());
    }
}

TEST(RenderPass, EachRendererStartsWithAThinSolidStroke) {
    Thookscope scope;
    static double seenwidth;
    static Qt::PenStyle seendash;
    const Trenderer oldline = renderer(otype::Line);
    const Trenderer oldrec = renderer(otype::Rec);
    setrenderer(otype::Line, [](grcontext*, int, Tcanvas& c) {
        c.setstrokethickness(4);
        c.setstrokedash(Qt::DashLine);
    });
    setrenderer(otype::Rec, [](grcontext*, int, Tcanvas& c) {
        seenwidth = c.strokethickness();
        seendash = c.strokedash();
    });
    Tgraphfixture f;
    f.range(0, 1, 0, 1);
    auto a = std::make_unique<grobject>();
    a->otyp = otype::Line;
    addobject(f.grc, std::move(a));
    auto b = std::make_unique<grobject>();
    b->otyp = otype::Rec;
    addobject(f.grc, std::move(b));
    drawgraph(f.grc);
    setrenderer(otype::Line, oldline);
    setrenderer(otype::Rec, oldrec);
    EXPECT_EQ(seenwidth, 1);
    EXPECT_EQ(seendash, Qt::SolidLine);
}

TEST(RenderPass, ReservedKindsDrawNothing) {
    Tgraphfixture f;
    f.range(0, 10, 0, 10);
    for (int k : {19, 27, 30, 45, 49}) { // reserved ordinals
        auto o = std::make_unique<grobject>();
        o->otyp = static_cast<otype>(k);
        o->x1 = o->x2 = o->y1 = o->y2 = 5;
        o->visible = true;
        o->text = "t";
        o->pointlistx = {1, 2, 3};
        o->pointlisty = {1, 2, 1};
        addobject(f.grc, std::move(o));
    }
    const auto svg = splitlines(f.svg());
    EXPECT_EQ(svg.size(), 10u); // head, frame, empty clipped group, end
}

TEST(RenderPass, NumbersUseThePointUnderACommaLocale) {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Where the C library has a comma locale, the C numeric locale is switched as well.
    const std::string oldc = std::setlocale(LC_NUMERIC, nullptr);
    const bool clocale = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    Tgraphfixture f(600, 400, true);
    f.range(0, 8, 0, 4);
    adddot(f.grc, 0, 0xFF000000, 1.25, 1.5);
    f.grc->symbolsize = 1.25;
    const std::string svg = f.svg();
    const std::string pdf = f.pdf();
    EXPECT_TRUE(hasline(svg, "<circle cx=\"135\" cy=\"232.5\" r=\"2.5\" fill=\"rgb(0,0,0)\" "
                             "stroke=\"none\"/>"));
    EXPECT_NE(pdfstream(pdf).find("q 0 0 0 rg 132.5 167.5 m 132.5 168.87946 "), std::string::npos);
    // Tick labels too, on the canvas as in the documents: 0.5 steps on the vertical axis.
    EXPECT_TRUE(hasline(svg, "<text x=\"52\" y=\"236.5\" font-size=\"11\" text-anchor=\"end\" fill=\"black\" "
                             "font-family=\"Arial\">1.5</text>"));
    EXPECT_EQ(svg.find(",5<"), std::string::npos);
    EXPECT_EQ(QLocale().toString(2.5), "2,5"); // the user's separator is untouched
    if (clocale) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 2.5);
        EXPECT_STREQ(buf, "2,5");
    }
    std::setlocale(LC_NUMERIC, oldc.c_str());
    QLocale::setDefault(saved);
}

TEST(Export, WritesFilesAndReportsWriteErrors) {
    Tgraphfixture f(300, 300);
    f.range(0, 1, 0, 1);
    adddot(f.grc, 0, 0xFF0000FF, 0.5, 0.5);
    const std::string path = writetemp("export.svg", "old content that must go");
    QString error;
    ASSERT_TRUE(savegraphsvg(f.grc, QString::fromStdString(path), error)) << error.toStdString();
    EXPECT_FALSE(f.grc->svg);
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), f.svg());

    // A device that takes no bytes: the error comes back, the flag is cleared, the file closed.
    if (QFile::exists("/dev/full")) {
        for (bool pdf : {false, true}) {
            error.clear();
            const bool ok = pdf ? savegraphpdf(f.grc, "/dev/full", error) : savegraphsvg(f.grc, "/dev/full", error);
            EXPECT_FALSE(ok);
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(f.grc->svg || f.grc->pdf);
            EXPECT_FALSE(f.grc->svgfile.isopen() || f.grc->pdffile.isopen());
        }
        // The graph still draws afterwards.
        drawgraph(f.grc);
        EXPECT_EQ(f.bitmap.pixel(150, 150), 0xFF0000FFu);
    }
    // A file that cannot be created.
    error.clear();
    EXPECT_FALSE(savegraphpdf(f.grc, "/nonexistent-folder/x.pdf", error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(f.grc->pdf);
}

} // namespace

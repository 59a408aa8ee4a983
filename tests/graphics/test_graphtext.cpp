// Text objects and the text writers.
#include <gtest/gtest.h>

#include "graphtestutil.h"

namespace {

// The SVG text lines and PDF text objects of one pass.
std::vector<std::string> svgtexts(Tgraphfixture& f) {
    std::vector<std::string> r;
    // Lines are kept in output order, so the tests can index the result by the order in which the
    // objects were added.
    for (const auto& l : splitlines(f.svg()))
        if (l.rfind("<text", 0) == 0)
            r.push_back(l);
    return r;
}
std::vector<std::string> pdftexts(Tgraphfixture& f) {
    std::vector<std::string> r;
    // A PDF text line starts with its colour, as in "1 0 0 rg BT", so the operator is searched for
    // anywhere in the line and not at its start.
    for (const auto& l : splitlines(pdfstream(f.pdf())))
        if (l.find(" BT ") != std::string::npos)
            r.push_back(l);
    return r;
}

TEST(TextWriters, Escaping) {
    EXPECT_EQ(xmlescape("a < b & c"), "a &#60; b &#38; c");
    EXPECT_EQ(xmlescape("x > y"), "x &#62; y");
    EXPECT_EQ(xmlescape(QString::fromUtf8("Schädel ß Ω \"q\"")), "Sch&#228;del ß Ω \"q\"");
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be a single character. The same holds for \xE4 before "del" below.
    EXPECT_EQ(xmlescape(QString::fromUtf8("a\x01"
                                          "b\tc")),
              "a?b\tc"); // never invalid XML
    // Parentheses delimit PDF strings and the backslash is their escape character, so all three
    // need a backslash in front.
    EXPECT_EQ(pdfstring("(a"), "\\(a");
    EXPECT_EQ(pdfstring("x (mm)"), "x \\(mm\\)");
    EXPECT_EQ(pdfstring("a\\b"), "a\\\\b");
    // The result has one Windows-1252 byte per character: E4 for the umlaut and 80 for the euro
    // sign. Omega has no code there and becomes a question mark.
    EXPECT_EQ(pdfstring(QString::fromUtf8("Schädel € Ω")), "Sch\xE4"
                                                           "del \x80 ?");
}

TEST(TextWriters, CharactersOutsideWindows1252GetCodesOfTheirOwn) {
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    // Delta and superscript eight take the codes Windows-1252 leaves unused, named in the font's
    // encoding so that readers find the characters; the control character keeps its own code.
    f.grc->title = QString::fromUtf8("\u0394\u00B9\u2078O \x01 \u00E4");
    // Codes are given out in order of appearance: Delta gets 129 (0x81) and superscript eight 141
    // (0x8D). Superscript one is already in Windows-1252 as B9 and needs no new code.
    const std::string pdf = f.pdf();
    EXPECT_NE(pdf.find("/BaseFont /Helvetica /Encoding <</Type /Encoding /BaseEncoding /WinAnsiEncoding "
                       "/Differences [129 /uni0394 141 /uni2078]>> /FirstChar 32 /LastChar 255 /Widths [278 278 355 "),
              std::string::npos);
    EXPECT_NE(pdf.find("(\x81\xB9\x8DO \\001 \xE4)Tj"), std::string::npos);
    // More than the five unused codes: then the control codes no text uses, 1 being taken.
    f.grc->title = QString::fromUtf8("\x01\u0391\u0392\u0393\u0394\u0395\u0396");
    // The sixth letter finds 129, 141, 143, 144 and 157 taken. Code 1 occurs in the title itself,
    // so it gets 2, and FirstChar drops from 32 to 2 to cover it; the width list begins at that
    // code.
    const std::string pdf2 = f.pdf();
    EXPECT_NE(pdf2.find("/Differences [129 /uni0391 141 /uni0392 143 /uni0393 144 /uni0394 157 /uni0395 2 /uni0396]>> "
                        "/FirstChar 2 /LastChar 255 /Widths [556 0 0 "),
              std::string::npos);
    // A document without such characters keeps the plain encoding; outside a pass they are "?".
    f.grc->title = "plain";
    EXPECT_NE(f.pdf().find("/BaseFont /Helvetica /Encoding /WinAnsiEncoding>>"), std::string::npos);
    // The extra codes belong to the document being written, so a call on its own has none to use.
    EXPECT_EQ(pdfstring(QString::fromUtf8("\u0394")), "?");
}

// Label de-cluttering off: the texts stay at their points.
struct Tnodeclutter {
    // The member initialiser runs before the constructor's body, so the hook is saved before it is
    // cleared.
    decltype(graphhooks().declutterlabels) saved = graphhooks().declutterlabels;
    Tnodeclutter() { graphhooks().declutterlabels = nullptr; }
    // Restoring in the destructor also covers a test that a failed ASSERT leaves early; otherwise
    // later tests would run without the hook.
    ~Tnodeclutter() { graphhooks().declutterlabels = saved; }
};

TEST(TextObjects, PlacementInAllOutputs) {
    // The guard has to live through every pass below, since it is the drawing that would move
    // these texts: all of them share one point.
    Tnodeclutter still;
    Tgraphfixture f(600, 400);
    f.range(0, 480, 0, 260); // data (40, 180) is pixel (100, 150)
    addtext(f.grc, 0, 0xFFFF0000, "abc", true, 40, 180);
    addtextright(f.grc, 0, 0xFF0000FF, "de", true, 40, 180);
    addtextcenter(f.grc, 0, 0xFF000000, "(x)", true, 40, 180);
    addtext(f.grc, 0, 0xFF000000, "hidden", false, 40, 180);
    // x = 500 is beyond the range end of 480, so the text is dropped like the invisible one above,
    // and three of the five remain.
    addtext(f.grc, 0, 0xFF000000, "outside", true, 500, 180);
    const auto svg = svgtexts(f);
    ASSERT_EQ(svg.size(), 3u);
    EXPECT_EQ(svg[0],
              "<text x=\"100\" y=\"160\" font-size=\"11\" fill=\"rgb(255,0,0)\" font-family=\"Arial\">abc</text>");
    EXPECT_EQ(svg[1], "<text x=\"100\" y=\"160\" font-size=\"11\" fill=\"rgb(0,0,255)\" font-family=\"Arial\" "
                      "text-anchor=\"end\">de</text>");
    EXPECT_EQ(svg[2], "<text x=\"100\" y=\"155\" font-size=\"11\" fill=\"rgb(0,0,0)\" font-family=\"Arial\" "
                      "text-anchor=\"middle\">(x)</text>");
    // SVG leaves the alignment to text-anchor, but PDF has no such setting, so the start is
    // computed from the text width: 100 - 12 = 88 for right and 100 - 18 / 2 = 91 for centred. The
    // baseline is 10 below the point, or 5 when centred: 250 - 10 = 240 and 250 - 5 = 245.
    const auto pdf = pdftexts(f);
    ASSERT_EQ(pdf.size(), 3u);
    EXPECT_EQ(pdf[0], "1 0 0 rg BT /F1 11 Tf 100 240 Td (abc)Tj ET ");
    EXPECT_EQ(pdf[1], "0 0 1 rg BT /F1 11 Tf 88 240 Td (de)Tj ET ");      // width 12
    EXPECT_EQ(pdf[2], "0 0 0 rg BT /F1 11 Tf 91 245 Td (\\(x\\))Tj ET "); // width 18
    // Colours off: black everywhere.
    f.grc->colors = false;
    EXPECT_NE(svgtexts(f)[0].find("fill=\"rgb(0,0,0)\""), std::string::npos);
    EXPECT_EQ(pdftexts(f)[0].rfind("0 0 0 rg", 0), 0u);
}

TEST(TextObjects, LogAxesMoveOnlyTxt) {
    Tnodeclutter still;
    Tgraphfixture f(600, 400);
    // Each unit is 480 / 4 = 120 pixels wide, so the two texts land at 60 + 2 * 120 = 300 and 60 +
    // 3 * 120 = 420.
    f.range(0, 4, 0, 4);
    f.grc->logx = true;
    addtext(f.grc, 0, 0xFF000000, "t", true, 100, 1);     // at log10 100 = 2: pixel 300
    addtextcenter(f.grc, 0, 0xFF000000, "c", true, 3, 1); // at 3 itself: pixel 420
    const auto svg = svgtexts(f);
    ASSERT_EQ(svg.size(), 2u);
    EXPECT_EQ(svg[0].rfind("<text x=\"300\"", 0), 0u);
    EXPECT_EQ(svg[1].rfind("<text x=\"420\"", 0), 0u);
}

TEST(TextObjects, RotatedAndTopLabels) {
    Tgraphfixture f(600, 400);
    f.range(0, 480, 0, 260);
    addtextrot(f.grc, 0, 0, 0xFF000000, "rot", 40, 180);
    // x = 900 lies outside the range, which removes rotated text as well.
    addtextrot(f.grc, 0, 0, 0xFF000000, "gone", 900, 180);
    addtoplabel(f.grc, 10, 0xFF008000, "abcdefghijklmnopqrstuvwxy", 1, 4);
    // With 0 as the second argument no label is written, which leaves two texts in each output.
    addtoplabel(f.grc, 0, 0xFF008000, "never", 1, 4);
    const auto svg = svgtexts(f);
    ASSERT_EQ(svg.size(), 2u);
    // Angle 90: x = 100 - 13/2 - 2, y = 150 - cos(90) * 13 - 2.
    EXPECT_EQ(svg[0], "<text transform=\"translate(101.5,148),rotate(-90)\" font-size=\"11\" fill=\"rgb(0,0,0)\" "
                      "font-family=\"Arial\">rot</text>");
    // Top label: the first 18 characters; x = 480 / 5 * 1 + 58 = 154, minus 6.5.
    EXPECT_EQ(svg[1], "<text transform=\"translate(157.5,64),rotate(-90)\" font-size=\"11\" fill=\"rgb(0,128,0)\" "
                      "font-family=\"Arial\">abcdefghijklmnopqr</text>");
    const auto pdf = pdftexts(f);
    ASSERT_EQ(pdf.size(), 2u);
    // The matrix 0 1 -1 0 is a quarter turn anticlockwise, matching rotate(-90) in SVG, where y
    // points down. The height is 400 - 148 = 252.
    EXPECT_EQ(pdf[0], "0 0 0 rg BT /F1 11 Tf 0 1 -1 0 101.5 252 Tm 0 0 Td (rot)Tj ET ");
}

TEST(TextObjects, NonAsciiTitleReadsBackFromPdf) {
    if (!havetool("pdftotext"))
        GTEST_SKIP() << "pdftotext missing";
    Tgraphfixture f(600, 400);
    f.range(0, 1, 0, 1);
    // All these characters exist in Windows-1252, and the parentheses also send the title through
    // the escaping.
    f.grc->title = QString::fromUtf8("Größe (µm) – Schädel");
    const QString path = QString::fromStdString(writetemp("title.pdf", f.pdf()));
    std::string out;
    // The argument "-" makes the tool print the text, which is then captured in out.
    ASSERT_EQ(runtool("pdftotext", {path, "-"}, &out), 0);
    EXPECT_NE(out.find("Größe (µm) – Schädel"), std::string::npos) << out;
    ASSERT_EQ(runtool("qpdf", {"--check", path}, &out), 0) << out;
}

} // namespace

#include <gtest/gtest.h>

#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QWidget>

#include "platform/colors.h"
#include "platform/resulttext.h"

namespace {

TEST(HtmlToText, Cases) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"<b>Mean:</b><ind x=\"100\">3.5<br>", "Mean:\t3.5\n"},
        {"a &LT; b &lt; c &gt; d &GT; e", "a < b < c > d > e"},
        {"&amp;lt; &amp;amp; R&amp;D", "&lt; &amp; R&D"}, // the ampersand last
        {"x<BR>y<hr>z", "xyz"},
        {"<p align=\"center\"><b>Chi squared</b></p><br><br>", "Chi squared\n\n"},
        {"<font color=\"claBrown\">Test</font> <sup>2</sup>", "Test 2"},
        {"<IND x=\"5\">a<ind>b<indent>c", "a\tb\tc"}, // "<ind" is matched as written
        {"&l<b>t;", "<"},                             // decoded after the tags are gone
        {"a <b", "a "},                               // an unfinished tag is dropped
        {"1 < 2 > 0", "1  0"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(htmltotext(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// x of the text position pos in its laid-out block, relative to the block's left edge.
double xat(QTextDocument& doc, int pos) {
    doc.documentLayout(); // lays the document out
    const QTextBlock b = doc.findBlock(pos);
    doc.documentLayout()->blockBoundingRect(b);
    const QTextLayout* l = b.layout();
    const int rel = pos - b.position();
    return l->lineForTextPosition(rel).cursorToX(rel);
}

TEST(ResultMarkup, IndentsAreTabStopsOnTheirOwnLine) {
    QTextDocument doc;
    doc.setTextWidth(800);
    markuptodocument(QStringLiteral("<b>Shapiro-Wilk W</b><ind x=\"150\">0.9876<ind x=\"300\">p(normal)"
                                    "<ind x=\"400\">0.2<br><b>N</b><ind x=\"200\">20<br>"),
                     doc);
    ASSERT_EQ(doc.blockCount(), 3);
    const QTextBlock first = doc.firstBlock();
    EXPECT_EQ(first.text(), QStringLiteral("Shapiro-Wilk W\t0.9876\tp(normal)\t0.2"));
    const QString all = doc.toPlainText();
    EXPECT_NEAR(xat(doc, static_cast<int>(all.indexOf(u"0.9876"))), 150, 1);
    EXPECT_NEAR(xat(doc, static_cast<int>(all.indexOf(u"p(normal)"))), 300, 1);
    EXPECT_NEAR(xat(doc, static_cast<int>(all.indexOf(u"0.2"))), 400, 1);
    EXPECT_NEAR(xat(doc, static_cast<int>(all.indexOf(u"20"))), 200, 1);
    // The second line's stop is its own: the first line has no stop at 200.
    EXPECT_EQ(first.blockFormat().tabPositions().size(), 3);
    EXPECT_EQ(first.next().blockFormat().tabPositions().size(), 1);

    // A tab whose text has reached its stop becomes one blank; the next value keeps its own stop.
    markuptodocument(QStringLiteral("A rather long label for a value<ind x=\"40\">1<ind x=\"300\">2<br>"
                                    "<ind x=\"300\">a<ind x=\"100\">b"),
                     doc);
    const QString t = doc.toPlainText();
    EXPECT_EQ(t, QStringLiteral("A rather long label for a value 1\t2\n\ta b"));
    EXPECT_NEAR(xat(doc, static_cast<int>(t.indexOf(u'2'))), 300, 1);
    EXPECT_NEAR(xat(doc, static_cast<int>(t.indexOf(u"\ta") + 1)), 300, 1);
    EXPECT_GT(xat(doc, static_cast<int>(t.lastIndexOf(u'b'))), 300);
}

TEST(ResultMarkup, ALabelEndingJustBeforeItsStopIsFollowedByABlank) {
    QTextDocument doc;
    doc.setTextWidth(800);
    const QString label = QStringLiteral("95% conf. interval:");
    const qreal width = QFontMetricsF(doc.defaultFont()).horizontalAdvance(label);
    const qreal blank = QFontMetricsF(doc.defaultFont()).horizontalAdvance(u' ');
    ASSERT_GT(blank, 1.5);
    // Stops a pixel after the label's end, and two blanks after it.
    const int near = static_cast<int>(std::ceil(width)) + 1, far = static_cast<int>(std::ceil(width + 2 * blank));
    markuptodocument(label + QStringLiteral("<ind x=\"%1\">(1 2)<br>").arg(near) + label +
                         QStringLiteral("<ind x=\"%1\">(1 2)").arg(far),
                     doc);
    const QString t = doc.toPlainText();
    EXPECT_EQ(t, label + QStringLiteral(" (1 2)\n") + label + QStringLiteral("\t(1 2)"));
    EXPECT_NEAR(xat(doc, static_cast<int>(t.indexOf(u'('))), width + blank, 1);
    EXPECT_NEAR(xat(doc, static_cast<int>(t.lastIndexOf(u'('))), far, 1);
}

TEST(ResultMarkup, ElementsBecomeFormats) {
    QTextDocument doc;
    markuptodocument(QStringLiteral("<p align=\"center\"><b>Title</b></p><br>"
                                    "<font color=\"claBrown\">Test</font> chi<sup>2</sup> x<sub>i</sub> "
                                    "<i>p</i> &lt; 0.05<hr>"
                                    "<font size=\"18\">Big</font> <a href=\"https://example.org/\">site</a>"),
                     doc);
    const QString all = doc.toPlainText();
    EXPECT_EQ(all, QStringLiteral("Title\n\nTest chi2 xi p < 0.05\n\nBig site"));
    auto fmt = [&](const char* text) {
        const int pos = static_cast<int>(all.indexOf(QString::fromLatin1(text)));
        EXPECT_GE(pos, 0) << text;
        const QTextBlock b = doc.findBlock(pos);
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.position() <= pos && pos < f.position() + f.length())
                return f.charFormat();
        }
        return QTextCharFormat();
    };
    EXPECT_EQ(doc.firstBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_TRUE(fmt("Title").font().bold());
    EXPECT_EQ(fmt("Test").foreground().color().rgba(), colorfromtext(QStringLiteral("claBrown")));
    EXPECT_FALSE(fmt("Test").font().bold());
    EXPECT_EQ(fmt("2").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    EXPECT_EQ(fmt("i p").verticalAlignment(), QTextCharFormat::AlignSubScript);
    EXPECT_TRUE(fmt("p <").font().italic());
    EXPECT_EQ(fmt("Big").fontPointSize(), 18);
    EXPECT_TRUE(fmt("site").isAnchor());
    EXPECT_EQ(fmt("site").anchorHref(), QStringLiteral("https://example.org/"));
    // The paragraph ended: the text after it is left aligned; the rule has a line of its own.
    const QTextBlock text = doc.findBlock(static_cast<int>(all.indexOf(u"Test")));
    EXPECT_EQ(text.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_TRUE(text.next().blockFormat().hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth));
    EXPECT_TRUE(text.next().text().isEmpty());
}

TEST(ResultMarkup, TextPaneKeepsItsMarkup) {
    TresultText pane;
    const QString m = QStringLiteral("<b>Mean:</b><ind x=\"100\">3.5<br>");
    pane.setmarkup(m);
    EXPECT_EQ(pane.markup(), m);
    EXPECT_EQ(pane.document()->toPlainText(), QStringLiteral("Mean:\t3.5\n"));
    EXPECT_EQ(htmltotext(pane.markup()), QStringLiteral("Mean:\t3.5\n"));
}

TEST(ResultMarkup, LongLabelsAreMeasuredAgainWhenThePaneIsShown) {
    // The text is set while the window is built; the window's font changes before it is shown.
    QWidget window;
    auto* pane = new TresultText(&window);
    pane->setmarkup(QStringLiteral("<b>Label:</b><ind x=\"100\">1<ind x=\"200\">2<br>"));
    EXPECT_EQ(pane->document()->toPlainText(), QStringLiteral("Label:\t1\t2\n"));
    QFont big = window.font();
    big.setPixelSize(40);
    window.setFont(big);
    window.show();
    // "Label:" now reaches past x = 100: its tab is a blank, the value at 200 keeps its place.
    EXPECT_EQ(pane->document()->toPlainText(), QStringLiteral("Label: 1\t2\n"));
}

} // namespace

// The window "Seriation" and its compute module: the orderings, the criterion, the Monte Carlo
// comparison and the SVG picture, which xmllint and rsvg-convert must accept.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "analyses/ordination/seriation.h"
#include "analyses/ordination/seriationUnit.h"
#include "numlib/random.h"
#include "tests/analyses/ordination/ordinationwindowtest.h"
#include "tests/support/replacequestion.h"

namespace {

class SeriationFormTest : public OrdinationWindowTest {
protected:
    TseriationForm* openseriation() { return open<TseriationForm>(QStringLiteral("Seriation")); }
};

TEST(SeriationCompute, CriterionCases) {
    struct Case {
        const char* name;
        TarrayDD data;
        double criterion;
    } cases[] = {
        {"contiguous rows", {{}, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 1}, {0, 0, 0, 0, 1}}, 1.0},
        // Row 1: range 4 with 2 gaps; row 2: range 2 without; an empty row adds nothing.
        {"gaps", {{}, {0, 1, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, 0, 0, 0, 0}}, 1 - 2.0 / 6},
        {"no presences", {{}, {0, 0, 0}, {0, 0, -1}}, 0.0},
        {"values below 1 are presences", {{}, {0, 0.5, 0, 2}, {0, 0, 0.1, 0}}, 1 - 1.0 / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int M = static_cast<int>(c.data.size()) - 1, N = static_cast<int>(c.data[1].size()) - 1;
        EXPECT_DOUBLE_EQ(seriation::criterion(c.data, M, N), c.criterion);
    }
}

TEST(SeriationCompute, OrderingsAndMonteCarlo) {
    // Rows by the mean column of their presences, the empty row last; constrained: columns kept.
    const TarrayDD data = {{}, {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}, {0, 1, 1, 0, 0}, {0, 0, 1, 1, 0}};
    setplatformseed(7);
    seriation::Tseriationresult r = seriation::seriate(data, 4, 4, {"a", "b", "c", "d"}, {"w", "x", "y", "z"}, true);
    EXPECT_EQ(r.rownames, (TStringList{"c", "d", "a", "b"}));
    EXPECT_EQ(r.colnames, (TStringList{"w", "x", "y", "z"}));
    EXPECT_EQ(r.serdata[1], (TarrayI{0, 1, 1, 0, 0}));
    EXPECT_EQ(r.serdata[4], (TarrayI{0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(r.dcrit, 1.0);
    EXPECT_GE(r.p, 0.0);
    EXPECT_LE(r.p, 1.0);
    // Every row full: every random matrix has the criterion 1, sd = 0, z = 0, p = erfcc(0) = 1.
    const TarrayDD full = {{}, {0, 1, 1, 1}, {0, 1, 1, 1}};
    r = seriation::seriate(full, 2, 3, {"a", "b"}, {"x", "y", "z"}, true);
    EXPECT_EQ(r.sd, 0.0);
    EXPECT_EQ(r.z, 0.0);
    EXPECT_NEAR(r.p, 1.0, 1e-6); // erfcc(0), within the approximation's error
    EXPECT_DOUBLE_EQ(r.mean, 1.0);

    // Unconstrained: the columns follow the rows; a scrambled band becomes contiguous.
    const TarrayDD scrambled = {{}, {0, 1, 0, 1, 0}, {0, 0, 1, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 1, 0}};
    r = seriation::seriate(scrambled, 4, 4, {"a", "b", "c", "d"}, {"w", "x", "y", "z"}, false);
    EXPECT_GT(r.dcrit, seriation::criterion(scrambled, 4, 4));
    EXPECT_EQ(r.colnames.size(), 4u);
    EXPECT_NE(r.colnames, (TStringList{"w", "x", "y", "z"}));

    // randomdata keeps the row totals.
    TarrayDD m = {{}, {0, 1, 0, 0, 1, 1}, {0, 0, 0, 1, 0, 0}};
    seriation::randomdata(m, 2, 5);
    EXPECT_EQ(m[1][1] + m[1][2] + m[1][3] + m[1][4] + m[1][5], 3);
    EXPECT_EQ(m[2][1] + m[2][2] + m[2][3] + m[2][4] + m[2][5], 1);
}

TEST(SeriationCompute, SvgLinesForThreeByFour) {
    seriation::Tseriationresult r;
    r.M = 3;
    r.N = 4;
    r.serdata = {{}, {0, 1, 0, 0, 0}, {0, 0, 2, 0, 0}, {0, 0, 0, 0, 1}};
    r.rownames = {"r<1>", "A&B", "r3"};
    r.colnames = {"c1", "c2", "c3", "c4"};
    const std::string s = seriation::svg(r);
    const std::string first = s.substr(0, s.find('\n'));
    EXPECT_EQ(first, "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
                     "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 300 160\" width=\"100%\" "
                     "height=\"100%\">");
    EXPECT_NE(s.find("<line x1=\"220\" y1=\"100\" x2=\"220\" y2=\"160\" stroke-width=\"1\" stroke=\"black\" />\n"
                     "<text transform=\"translate(217,96),rotate(90)\" font-size=\"12\" fill=\"black\" "
                     "font-family=\"Arial\" text-anchor=\"end\">c1</text>\n"),
              std::string::npos);
    EXPECT_NE(s.find("<line x1=\"210\" y1=\"110\" x2=\"290\" y2=\"110\" stroke-width=\"1\" stroke=\"black\" />\n"
                     "<text x=\"200\" y=\"115\" font-size=\"12\" fill=\"black\" font-family=\"Arial\" "
                     "text-anchor=\"end\">r&lt;1&gt;</text>\n"
                     "<rect x=\"212\" y=\"102\" width=\"16\" height=\"16\" fill=\"black\" stroke=\"none\" />\n"),
              std::string::npos);
    EXPECT_NE(s.find(">A&amp;B</text>"), std::string::npos);
    EXPECT_EQ(s.substr(s.size() - 7), "</svg>\n");
    // Three squares, seven lines, seven labels.
    size_t rects = 0, lines = 0;
    for (size_t p = s.find("<rect"); p != std::string::npos; p = s.find("<rect", p + 1))
        ++rects;
    for (size_t p = s.find("<line"); p != std::string::npos; p = s.find("<line", p + 1))
        ++lines;
    EXPECT_EQ(rects, 3u);
    EXPECT_EQ(lines, 7u);
}

TEST_F(SeriationFormTest, WindowModesGridAndSvgFile) {
    // Row 2's only cell that is not 0 is missing: an absence.
    typerows({{1, 1, 1, 0}, {0, 0, 0, 0}, {0.5, 0, 2.7, 1}});
    typecolumn(4, "a<b", {"1", "?", "0.5"});
    TseriationForm* w = openseriation();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_TRUE(w->constrainedRadio->isChecked());
    EXPECT_FALSE(w->meanLabel->isHidden());
    EXPECT_FALSE(w->critLabel->text().isEmpty());
    // The empty row (row 2) last; 2.7 shows truncated, 0.5 as 0.
    EXPECT_EQ(w->seriGrid->rowcount(), 4);
    EXPECT_EQ(w->seriGrid->cells(0, 3), "2");
    QStringList cells;
    for (int i = 1; i <= 3; ++i)
        for (int j = 1; j <= 4; ++j)
            cells << w->seriGrid->cells(j, i);
    EXPECT_EQ(cells.count("2"), 1);
    EXPECT_EQ(cells.count("0"), 7);
    EXPECT_EQ(cells.count("1"), 4);
    EXPECT_EQ(w->seriGrid->cells(1, 0), "a<b");

    // Copy: the ordered matrix as text, the empty row last.
    QApplication::clipboard()->clear();
    w->copyButtonClick();
    const QStringList copied = QApplication::clipboard()->text().split('\n');
    EXPECT_EQ(copied[0], "\ta<b\tc2\tc3\tc4");
    EXPECT_TRUE(copied[3].endsWith("\t0\t0\t0\t0")) << copied[3].toStdString();

    w->unconstrainedRadio->setChecked(true);
    EXPECT_TRUE(w->meanLabel->isHidden());
    EXPECT_TRUE(w->pLabel->isHidden());

    QTemporaryDir dir;
    const QString name = dir.filePath("ordered.svg");
    dialogs.clear();
    dialogs.answervalue(name);
    w->saveButton->click();
    // The chooser asked once (it asks about overwriting itself); no other question.
    ASSERT_EQ(dialogs.requests.size(), 1u);
    EXPECT_EQ(dialogs.requests[0].kind, TdialogKind::SaveFile);
    EXPECT_EQ(dialogs.requests[0].filters, QStringList({"SVG (*.svg)"}));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("<svg xmlns="));
    EXPECT_TRUE(text.contains("viewBox=\"0 0 300 160\""));
    EXPECT_TRUE(text.contains(">a&lt;b</text>"));
    for (const QString& tool : {QStringLiteral("xmllint"), QStringLiteral("rsvg-convert")}) {
        const QString exe = QStandardPaths::findExecutable(tool);
        if (exe.isEmpty())
            continue;
        QProcess p;
        p.start(exe, tool == "xmllint" ? QStringList{"--noout", name} : QStringList{"-o", name + ".png", name});
        ASSERT_TRUE(p.waitForFinished());
        EXPECT_EQ(p.exitCode(), 0) << tool.toStdString() << p.readAllStandardError().toStdString();
    }
    expectreplaceasked(dialogs, name, name, [&] { w->saveButton->click(); });

    // A write that fails: the message names the file; Cancel writes nothing.
    const QString bad = dir.filePath("missing/ordered.svg");
    dialogs.clear();
    dialogs.answervalue(bad);
    w->saveButton->click();
    ASSERT_EQ(dialogs.texts.size(), 2u);
    EXPECT_TRUE(dialogs.texts[1].contains("ordered.svg")) << dialogs.texts[1].toStdString();
    dialogs.clear();
    dialogs.answerno();
    w->saveButton->click();
    EXPECT_EQ(dialogs.requests.size(), 1u);

    // Too small a selection: the message, the window not shown anew.
    w->hide();
    typerows({{1, 0, 1}});
    dialogs.clear();
    openseriation();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"At least 2 rows and 2 columns required"});
    EXPECT_FALSE(w->isVisible());
}

} // namespace

// The window "Unitary Associations", opened through the Stratigraphy menu.

#include <gtest/gtest.h>

#include <cmath>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include "analyses/stratigraphy/stratigraphyforms.h"
#include "analyses/stratigraphy/uacontdetailUnit.h"
#include "analyses/stratigraphy/unitaryUnit.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/forms.h"
#include "platform/resultgrid.h"
#include "tests/analyses/stratigraphy/uadata.h"
#include "tests/support/windowfixture.h"

namespace {

// The sequence {1,2} < {2,3} < {3,4,5} in three sections (the engine's worked case).
const std::vector<Tsec> threesections = {
    {"S1", {"00011", "00110", "01100", "11000"}}, {"S2", {"00101", "11000"}}, {"S3", {"00010", "01100"}}};

class UnitaryFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerstratigraphyforms();
        form->updatemenus();
    }
    // Types the data: row names, the section column (a group column) and one column per taxon.
    void typeinput(const TuaInput& in) {
        Tdocument& d = form->document();
        d.initializeGrid();
        const int n = in.numcolumns;
        d.setcolcount(5 + n);
        d.setrowcount(3 + in.numrows);
        d.setcell(4, 1, "Group");
        d.setcell(4, 2, "Section");
        for (int j = 1; j <= n; ++j)
            d.setcell(4 + j, 2, QString::fromStdString(in.colnames[j - 1]));
        for (int r = 1; r <= in.numrows; ++r) {
            d.setcell(3, 2 + r, QString::fromStdString(in.rownames[r - 1]));
            d.setcell(4, 2 + r, QString::fromStdString(in.group1names[in.group1nums[r] - 1]));
            for (int j = 1; j <= n; ++j)
                d.setcell(4 + j, 2 + r, QString::number(in.arr[r][j]));
        }
        select(4, 3, 4 + n, 2 + in.numrows);
    }
    TunitaryForm* open(const TuaInput& in) {
        typeinput(in);
        return openwindow<TunitaryForm>({"Stratigraphy", "Unitary Associations"});
    }
    static void showtab(TunitaryForm* w, int outer, int inner) {
        w->TabControl1->setCurrentIndex(outer);
        w->inner[outer]->setCurrentIndex(inner);
    }
    static QString copied(TunitaryForm* w, int outer, int inner) {
        showtab(w, outer, inner);
        QApplication::clipboard()->setText("unchanged");
        w->copyuaButtonClick();
        return QApplication::clipboard()->text();
    }
    // Every result table's text.
    static std::vector<QString> tables(TunitaryForm* w) {
        std::vector<QString> t;
        for (TresultGrid* g : {w->cooccurGrid, w->virtualedgesGrid, w->taxfreqGrid, w->distributionGrid,
                               w->diachronGrid, w->maxcliqGrid, w->contrasGrid, w->statsGrid, w->longestGrid,
                               w->cherryGrid, w->unmergedGrid, w->uaGrid, w->corrGrid, w->reproGrid, w->realarcsGrid})
            t.push_back(gridtotext(*g));
        return t;
    }
    // The objects of a graph as text (kind, layer, colour, style, ends, text), in order.
    static std::vector<QString> objects(const TgraphPane* p) {
        std::vector<QString> v;
        if (p->grc)
            for (const grobjectP& o : p->grc->grobjects)
                v.push_back(QStringLiteral("%1 %2 %3 %4 %5,%6 %7,%8 %9")
                                .arg(int(o->otyp))
                                .arg(o->tag)
                                .arg(o->Color, 0, 16)
                                .arg(int(o->style))
                                .arg(o->x1, 0, 'f', 9)
                                .arg(o->y1, 0, 'f', 9)
                                .arg(o->x2, 0, 'f', 9)
                                .arg(o->y2, 0, 'f', 9)
                                .arg(o->text));
        return v;
    }
    // A contradiction-rich complete run: the first such seed of the random data.
    static TuaInput contradictory() {
        TuaInput in;
        for (unsigned seed = 1; seed < 100; ++seed) {
            in = uarandom(seed, 16, 8, 8, 0.05, false, 0.4);
            Tunitary probe;
            probe.compute(in);
            if (probe.st.computed && probe.st.contralist.size() >= 3)
                return in;
        }
        ADD_FAILURE() << "no seed";
        return in;
    }
    static QStringList row(const TresultGrid* g, int r) {
        QStringList s;
        for (int c = 0; c < g->colcount(); ++c)
            s << g->cells(c, r);
        return s;
    }
};

TEST_F(UnitaryFormTest, OpensWithItsControlTabs) {
    TunitaryForm* w = open(uainput(threesections));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), "Unitary Associations");
    EXPECT_EQ(w->helpButton, nullptr);
    QStringList outer, run;
    for (int k = 0; k < w->TabControl1->count(); ++k)
        outer << w->TabControl1->tabText(k);
    for (int k = 0; k < w->inner[0]->count(); ++k)
        run << w->inner[0]->tabText(k);
    EXPECT_EQ(outer, QStringList({"Control", "Taxa", "Cliques", "Cliques graph", "UAs"}));
    EXPECT_EQ(run, QStringList({"Run", "Section similarities", "Hard taxon superpositions", "Hard marker beds"}));
    ASSERT_EQ(w->sectionListBox->count(), 3);
    EXPECT_EQ(w->sectionListBox->item(2)->text(), "S3");
    EXPECT_EQ(w->sectionListBox->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(w->mergeEdit->text(), "0");
    EXPECT_EQ(w->goButton->text(), "Compute");
    // Similarities of the three sections, before any run: S1-S2 4 taxa in common of 5, S1-S3 3 of
    // 5, S2-S3 2 of 5 (rows sorted by percentage).
    EXPECT_EQ(w->secsimGrid->rowcount(), 4);
    EXPECT_EQ(row(w->secsimGrid, 0), QStringList({"Section 1", "Section 2", "Common species", "Percentage"}));
    EXPECT_EQ(row(w->secsimGrid, 1), QStringList({"S1", "S2", "4", "80"}));
    EXPECT_EQ(row(w->secsimGrid, 2), QStringList({"S1", "S3", "3", "60"}));
    EXPECT_EQ(row(w->secsimGrid, 3), QStringList({"S2", "S3", "2", "40"}));
    EXPECT_EQ(row(w->hardsuperposGrid, 0), QStringList({"Taxon above", "Taxon below"}));
    EXPECT_EQ(row(w->markerGrid, 0), QStringList({"Sample below", "Sample above", "Marker name"}));

    // Refused data: no section column.
    dialogs.clear();
    form->document().initializeGrid();
    typecolumn(4, "a", {"1", "0"});
    typecolumn(5, "b", {"0", "1"});
    select(4, 3, 5, 4);
    w->execute();
    EXPECT_EQ(dialogs.last(), "Need one group column (sections)");
    EXPECT_EQ(w->sectionListBox->count(), 3); // the earlier data stay
}

TEST_F(UnitaryFormTest, RunFillsTheTables) {
    TunitaryForm* w = open(uainput(threesections));
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_TRUE(w->computed());
    EXPECT_EQ(w->reshorLabel->text(), "5");
    EXPECT_EQ(w->maxcliqLabel->text(), "3");
    EXPECT_EQ(w->uaLabel->text(), "3");
    EXPECT_EQ(w->contraLabel->text(), "0");
    EXPECT_EQ(w->statusLabel->text(), "");

    // UA table: UA 3 on top; sorted taxa t1..t5 (first appearances 1, 1, 2, 3, 3). D of UA 3:
    // t2 lost of 2, t4 and t5 gained of 3.
    TresultGrid* g = w->uaGrid;
    ASSERT_EQ(g->rowcount(), 4);
    EXPECT_EQ(row(g, 0), QStringList({"UA", "N", "D", "t1", "t2", "t3", "t4", "t5"}));
    EXPECT_EQ(row(g, 1), QStringList({"3", "3", "1.167", "0", "0", "1", "1", "1"}));
    EXPECT_EQ(row(g, 2), QStringList({"2", "2", "1", "0", "1", "1", "0", "0"}));
    EXPECT_EQ(row(g, 3), QStringList({"1", "2", "", "1", "1", "0", "0", "0"}));
    EXPECT_EQ(g->rotatedfrom(), 3);
    EXPECT_EQ(g->horizontalHeader()->height(), 80);

    // Longest path, youngest clique at the top: clique 1 ({3,4,5}), 3, 2.
    EXPECT_EQ(w->longestGrid->rowcount(), 3);
    EXPECT_EQ(row(w->longestGrid, 0), QStringList({"1", "S21*"}));
    EXPECT_EQ(row(w->longestGrid, 2), QStringList({"2", "S22"}));
    // Correlations and reproducibility (UA 2 is identified alone in S1 and S3).
    EXPECT_EQ(row(w->corrGrid, 1), QStringList({"S1", "S11", "3", "3"}));
    EXPECT_EQ(row(w->reproGrid, 0), QStringList({"", "1", "2", "3"}));
    EXPECT_EQ(row(w->reproGrid, 2), QStringList({"2", "2", "0", "2"}));
    // Real arcs: header and the two pairs of consecutive UAs, the youngest on top.
    EXPECT_EQ(w->realarcsGrid->rowcount(), 3);
    EXPECT_EQ(row(w->realarcsGrid, 1).mid(0, 2), QStringList({"3", "2"}));
    // Maximal cliques: clique 3 at the top, names at 90 degrees from column 2.
    TresultGrid* m = w->maxcliqGrid;
    EXPECT_EQ(m->fixedcols(), 2);
    EXPECT_EQ(m->rotatedfrom(), 2);
    EXPECT_EQ(row(m, 1), QStringList({"3", "S32", "0", "1", "1", "0", "0"}));
    EXPECT_FALSE(w->maxcliq_dictCheck->isEnabled());
    // No contradictions: the header only.
    EXPECT_EQ(w->contrasGrid->rowcount(), 1);
    EXPECT_EQ(w->biostratCombo->count(), 6);
    EXPECT_EQ(w->maxcliqCombo->count(), 4);
    EXPECT_EQ(w->maxcliqCombo->itemText(3), "3");

    // Copy follows the tabs; the Run tab copies nothing.
    EXPECT_EQ(copied(w, 0, 0), "unchanged");
    EXPECT_EQ(copied(w, 4, 0), gridtotext(*w->uaGrid));
    EXPECT_EQ(copied(w, 2, 2), gridtotext(*w->statsGrid));
    EXPECT_EQ(copied(w, 0, 1), gridtotext(*w->secsimGrid));
    EXPECT_EQ(copied(w, 1, 4), gridtotext(*w->distributionGrid));
    // A graph tab copies its bitmap.
    const std::pair<int, int> graphtabs[] = {{1, 0}, {3, 0}, {4, 3}, {4, 4}};
    const TgraphPane* panes[] = {w->PaintBox3, w->PaintBox1, w->PaintBox2, w->PaintBox4};
    for (int k = 0; k < 4; ++k) {
        showtab(w, graphtabs[k].first, graphtabs[k].second);
        QApplication::clipboard()->clear();
        w->copyuaButtonClick();
        EXPECT_EQ(QApplication::clipboard()->image(),
                  panes[k]->bitmap.convertToFormat(QApplication::clipboard()->image().format()))
            << k;
        EXPECT_FALSE(QApplication::clipboard()->image().isNull());
    }

    // "Sort taxa" off: the taxon columns in data order, "UA", "N" and "D" unchanged.
    const QStringList uas = {row(g, 1).mid(0, 3).join(','), row(g, 2).mid(0, 3).join(',')};
    w->sortCheck->setChecked(false);
    EXPECT_EQ((QStringList{row(g, 1).mid(0, 3).join(','), row(g, 2).mid(0, 3).join(',')}), uas);
    EXPECT_EQ(row(g, 0).mid(3).join(','), "t1,t2,t3,t4,t5");
}

TEST_F(UnitaryFormTest, OptionsBeforeARunChangeNothing) {
    TunitaryForm* w = open(uainput(threesections));
    ASSERT_NE(w, nullptr);
    const std::vector<QString> before = tables(w);
    for (QCheckBox* b : {w->sortCheck, w->observedCheck, w->dictCheck, w->transposeCheck, w->reprosuperCheck,
                         w->biostratedgeCheck, w->hardCheck, w->cycleCheck, w->maxcliq_dictCheck})
        b->toggle();
    w->taxdistribSpin->setValue(1);
    EXPECT_EQ(tables(w), before);
    for (TgraphPane* p : {w->PaintBox1, w->PaintBox2, w->PaintBox3, w->PaintBox4})
        EXPECT_EQ(p->grc, nullptr);
    // Click on a link of an empty table, SVG without a table: nothing happens.
    w->contrasGridCellAnchorClick("1");
    w->uasaveButtonClick();
    EXPECT_TRUE(dialogs.texts.empty());
}

TEST_F(UnitaryFormTest, ComputeTwiceGivesEqualTables) {
    TunitaryForm* w = open(contradictory());
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    ASSERT_TRUE(w->computed()) << dialogs.last().toStdString() << " " << int(w->ua.st.end);
    ASSERT_GT(w->ua.st.contralist.size(), 1u);
    const std::vector<QString> first = tables(w);
    std::vector<std::vector<QString>> graphs;
    for (TgraphPane* p : {w->PaintBox1, w->PaintBox2, w->PaintBox3, w->PaintBox4}) {
        EXPECT_NE(p->grc, nullptr);
        graphs.push_back(objects(p));
    }
    w->goButtonClick();
    EXPECT_EQ(tables(w), first);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(objects(std::vector<TgraphPane*>{w->PaintBox1, w->PaintBox2, w->PaintBox3, w->PaintBox4}[k]),
                  graphs[k]);

    // Contradictions sorted by ratio, each row with its link.
    TresultGrid* c = w->contrasGrid;
    ASSERT_EQ(c->rowcount(), static_cast<int>(w->ua.st.contralist.size()) + 1);
    for (int r = 1; r + 1 < c->rowcount(); ++r)
        EXPECT_GE(c->cells(4, r).toDouble(), c->cells(4, r + 1).toDouble());
    EXPECT_EQ(c->cells(5, 2), "<a href=\"2\">Click</a>");
    EXPECT_EQ(c->model()->data(c->model()->index(1, 4)).toString(), "Click");
}

TEST_F(UnitaryFormTest, StopEndsTheRunAndCloseIsRefusedMeanwhile) {
    TunitaryForm* w = open(uarandom(3, 60, 12, 12, 0.05));
    ASSERT_NE(w, nullptr);
    bool closedwhilerunning = true;
    QString caption;
    // While the run lets events run: Close is refused, the button reads "Stop" and stops it.
    QTimer::singleShot(0, w, [&] {
        caption = w->goButton->text();
        closedwhilerunning = w->close();
        w->goButtonClick();
    });
    w->goButtonClick();
    EXPECT_EQ(caption, "Stop");
    EXPECT_FALSE(closedwhilerunning);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->ua.st.end, TuaEnd::cancelled);
    EXPECT_FALSE(w->computed());
    EXPECT_EQ(w->goButton->text(), "Compute");
    EXPECT_TRUE(w->closeButton->isEnabled());
    EXPECT_FALSE(w->processing);
    EXPECT_EQ(w->statusLabel->text(), "");
    EXPECT_TRUE(w->close());
}

TEST_F(UnitaryFormTest, TableFilesLoadAndSave) {
    TunitaryForm* w = open(uainput(threesections));
    ASSERT_NE(w, nullptr);
    QTemporaryDir dir;
    const QString file = dir.filePath("hard.txt");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Globigerina bulloides\tt2\r\nt4 t5\r\n.\tt3\r\n");
    }
    dialogs.answervalue(file);
    w->hardsuperpos_loadButtonClick();
    TresultGrid* g = w->hardsuperposGrid;
    ASSERT_EQ(g->rowcount(), 4);
    EXPECT_EQ(row(g, 1), QStringList({"Globigerina bulloides", "t2"}));
    EXPECT_EQ(row(g, 2), QStringList({"t4", "t5"}));
    EXPECT_EQ(row(g, 3), QStringList({"", "t3"}));

    // Saved and loaded back: the same rows; a load first empties the table.
    const QString saved = dir.filePath("saved.txt");
    dialogs.answervalue(saved);
    w->hardsuperpos_saveButtonClick();
    QFile f(saved);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Globigerina bulloides\tt2\t\nt4\tt5\t\n.\tt3\t\n");
    f.close();
    g->setrowcount(6);
    g->setcell(0, 5, "stale");
    dialogs.answervalue(saved);
    w->hardsuperpos_loadButtonClick();
    EXPECT_EQ(g->rowcount(), 4);
    EXPECT_EQ(row(g, 1), QStringList({"Globigerina bulloides", "t2"}));
    EXPECT_EQ(row(g, 0), QStringList({"Taxon above", "Taxon below"}));

    // Marker beds: the save asks before replacing a file; No keeps it.
    dialogs.clear();
    dialogs.answervalue(saved);
    dialogs.answerno();
    w->savemarkerButtonClick();
    EXPECT_TRUE(dialogs.last().endsWith("already exists.\nDo you want to replace it?"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), "Globigerina bulloides\tt2\t\nt4\tt5\t\n.\tt3\t\n");
    f.close();

    // A file that cannot be opened: the message, the table unchanged.
    dialogs.answervalue(dir.filePath("missing.txt"));
    w->loadmarkerButtonClick();
    EXPECT_EQ(dialogs.last(), "Could not open file");
    EXPECT_EQ(w->markerGrid->cells(0, 1), "");

    // Cancelled dialogs change nothing.
    dialogs.answercancel();
    w->hardsuperpos_loadButtonClick();
    EXPECT_EQ(g->rowcount(), 4);
}

TEST_F(UnitaryFormTest, SaveAsSvgWritesTheTableAsShown) {
    TunitaryForm* w = open(uainput(threesections));
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    QTemporaryDir dir;
    dialogs.answervalue(dir.filePath("table"));
    w->uasaveButtonClick();
    QFile f(dir.filePath("table.svg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray svg = f.readAll();
    // 5 taxa x 3 UAs: W = 20 * 8 + 50, H = 20 * 4 + 80.
    EXPECT_TRUE(svg.startsWith("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.2\" "
                               "xmlns:xlink=\"http://www.w3.org/1999/xlink\" viewBox=\"0 0 210 160\" width=\"100%\" "
                               "height=\"100%\">\n"));
    // 3 + 2 + 2 taxa present: seven black squares.
    EXPECT_EQ(svg.count("fill=\"black\" stroke=\"none\""), 7);
    EXPECT_TRUE(svg.endsWith("</svg>\n"));
}

TEST_F(UnitaryFormTest, SampleFittingNoUaAndSingleUaTables) {
    // An empty sample on top of S3 fits no UA: "?" in both UA columns.
    std::vector<Tsec> secs = threesections;
    secs[2].rows.insert(secs[2].rows.begin(), "00000");
    TunitaryForm* w = open(uainput(secs));
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    ASSERT_TRUE(w->computed());
    EXPECT_EQ(row(w->corrGrid, 7), QStringList({"S3", "S31", "?", "?"}));

    // One UA: the real-arcs table keeps its header only.
    w->ua.st.BGI.resize(1);
    w->fillrealarcsgrid();
    EXPECT_EQ(w->realarcsGrid->rowcount(), 1);
    EXPECT_EQ(row(w->realarcsGrid, 0), QStringList({"UA above", "UA below", "Frequency"}));
}

TEST_F(UnitaryFormTest, TaxonTables) {
    // Co-occurrences of the worked case: t1 and t2 overlap in S1 and S2 (no sample named), t4 and
    // t3 only in S1, where t4's lowest horizon is S12.
    TunitaryForm* w = open(uainput(threesections));
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    ASSERT_TRUE(w->computed());
    TresultGrid* c = w->cooccurGrid;
    EXPECT_EQ(row(c, 0),
              QStringList({"Taxon 1", "Taxon 2", "Cooccurrences", "Superpositions", "Ratio", "FAD tax 1 (sol)"}));
    EXPECT_EQ(c->rowcount(), 6);
    EXPECT_EQ(row(c, 1), QStringList({"t2", "t1", "2", "2", "1", ""}));
    EXPECT_EQ(row(c, 3), QStringList({"t4", "t3", "1", "0", "0", "S12"}));
    // The hard row "t5 above t4" leaves BGDOrig[5][4] at 0: no superpositions or ratio shown.
    w->hardsuperposGrid->setcell(0, 1, "t5");
    w->hardsuperposGrid->setcell(1, 1, "t4");
    w->goButtonClick();
    ASSERT_TRUE(w->computed());
    EXPECT_EQ(row(c, c->rowcount() - 1), QStringList({"t5", "t4", "1", "", "", "S11"}));

    // t2 below t1 in three sections and above it in a fourth; t4 on top and t3 at the base of each
    // section; t5 in no sample.
    std::vector<Tsec> secs;
    for (int s = 1; s <= 4; ++s)
        secs.push_back(
            {"S" + std::to_string(s), {"00010", s < 4 ? "10000" : "01000", s < 4 ? "01000" : "10000", "00100"}});
    w = open(uainput(secs));
    w->goButtonClick();
    ASSERT_TRUE(w->computed()) << dialogs.last().toStdString();
    EXPECT_EQ(w->virtualedgesGrid->rowcount(), 2);
    EXPECT_EQ(row(w->virtualedgesGrid, 1), QStringList({"t2", "t1", "3"}));
    EXPECT_EQ(row(w->taxfreqGrid, 0), QStringList({"Taxon", "Localities"}));
    EXPECT_EQ(row(w->taxfreqGrid, 1), QStringList({"t1", "4"}));
    EXPECT_EQ(row(w->taxfreqGrid, 5), QStringList({"t5", "0"}));
    QStringList lonely = {"5", "t5"};
    for (int k = 2; k < 17; ++k)
        lonely << "";
    EXPECT_EQ(row(w->diachronGrid, 5), lonely);
    // t4 is found alone in UA 3 (the top of every section): Da = Dd = 0.
    EXPECT_EQ(row(w->diachronGrid, 4).mid(2),
              QStringList({"3", "3", "1", "3", "3", "1", "0", "3", "3", "1", "3", "3", "1", "0", "0"}));
    // Distribution of the last taxon: 2 in UA 3 (top row) for every section, 0 elsewhere.
    w->taxdistribSpin->setValue(5);
    EXPECT_EQ(w->taxLabel2->text(), "t5");
    w->taxdistribSpin->setValue(4);
    EXPECT_EQ(w->taxLabel2->text(), "t4");
    TresultGrid* d = w->distributionGrid;
    EXPECT_EQ(row(d, 0), QStringList({"", "1", "2", "3", "4"}));
    EXPECT_EQ(row(d, 1), QStringList({"3", "2", "2", "2", "2"}));
    EXPECT_EQ(row(d, 2), QStringList({"2", "0", "0", "0", "0"}));
    EXPECT_EQ(row(d, 3), QStringList({"1", "0", "0", "0", "0"}));
}

TEST_F(UnitaryFormTest, ShowCliquesKeepsTheArcsOfOneClique) {
    TunitaryForm* w = open(contradictory());
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    ASSERT_TRUE(w->computed());
    const int N = static_cast<int>(w->ua.st.BGE.size());
    // The two vertices of the arc a line belongs to: the vertex at one end and, from the midpoint
    // at the other, the vertex mirrored through it.
    auto vertexof = [N](double x, double y) {
        for (int r = 1; r <= N; ++r) {
            const double t = 3.14159265358979323846 * (2.0 * r - 2) / N;
            if (std::abs(x - std::cos(t)) < 1e-9 && std::abs(y - std::sin(t)) < 1e-9)
                return r;
        }
        return 0;
    };
    auto ends = [&](const grobject& o) {
        int a = vertexof(o.x1, o.y1), b = vertexof(o.x2, o.y2);
        if (a && !b)
            b = vertexof(2 * o.x2 - o.x1, 2 * o.y2 - o.y1);
        else if (b && !a)
            a = vertexof(2 * o.x1 - o.x2, 2 * o.y1 - o.y2);
        return std::pair{a, b};
    };
    auto lines = [&](int only) {
        std::vector<QString> v;
        for (const grobjectP& o : w->PaintBox1->grc->grobjects)
            if (o->otyp == otype::Line) {
                const auto [a, b] = ends(*o);
                EXPECT_TRUE(a && b);
                if (only == 0 || a == only || b == only)
                    v.push_back(
                        QStringLiteral("%1 %2 %3 %4 %5").arg(a).arg(b).arg(o->Color).arg(int(o->style)).arg(o->x1));
            }
        return v;
    };
    w->cycleCheck->setChecked(true);
    const std::vector<QString> all = lines(0);
    ASSERT_FALSE(all.empty());
    int tried = 0;
    for (int k = 1; k <= N; ++k) {
        std::vector<QString> atk;
        for (const QString& l : all) {
            const QStringList f = l.split(' ');
            if (f[0].toInt() == k || f[1].toInt() == k)
                atk.push_back(l);
        }
        w->maxcliqCombo->setCurrentIndex(k);
        EXPECT_EQ(lines(0), atk) << "clique " << k;
        tried += !atk.empty();
        // All labels stay.
        int labels = 0;
        for (const grobjectP& o : w->PaintBox1->grc->grobjects)
            labels += o->otyp == otype::Txt;
        EXPECT_EQ(labels, N);
    }
    EXPECT_GT(tried, 1);
    w->maxcliqCombo->setCurrentIndex(0);
    EXPECT_EQ(lines(0), all);
    // All four boxes off: the labels only.
    for (QCheckBox* b : {w->hardCheck, w->noncontraCheck, w->contraCheck, w->cycleCheck})
        b->setChecked(false);
    EXPECT_TRUE(lines(0).empty());
}

TEST_F(UnitaryFormTest, CliquesGraphRedrawsAfterAStopOnceCliquesExist) {
    // t1 and t2 found in both orders: one clique and no information; the hard row "t1 above t2"
    // makes a complete run of two UAs.
    TunitaryForm* w = open(uainput({{"S1", {"10", "01"}}, {"S2", {"01", "10"}}}));
    ASSERT_NE(w, nullptr);
    w->hardsuperposGrid->setcell(0, 1, "t1");
    w->hardsuperposGrid->setcell(1, 1, "t2");
    w->goButtonClick();
    ASSERT_TRUE(w->computed());
    const std::vector<QString> repro = objects(w->PaintBox2), cliques = objects(w->PaintBox1);
    w->hardsuperposGrid->setcell(0, 1, "");
    w->hardsuperposGrid->setcell(1, 1, "");
    w->goButtonClick();
    EXPECT_EQ(dialogs.last(), "No superpositions between cliques - no stratigraphic information");
    ASSERT_FALSE(w->computed());
    EXPECT_EQ(w->ua.st.BGE.size(), 1u);
    EXPECT_EQ(objects(w->PaintBox1), cliques); // no redraw at the end of a stopped run
    // The reproducibility graph keeps its picture; the graph of cliques follows its boxes.
    w->reprosuperCheck->toggle();
    EXPECT_EQ(objects(w->PaintBox2), repro);
    w->hardCheck->toggle();
    const std::vector<QString> one = objects(w->PaintBox1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_TRUE(one[0].endsWith(" 1")) << one[0].toStdString();
}

TEST_F(UnitaryFormTest, ClickOpensTheContradictionDetails) {
    TunitaryForm* w = open(contradictory());
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    ASSERT_TRUE(w->computed());
    auto detailwindows = [] {
        std::vector<TuacontdetailForm*> v;
        for (QWidget* f : openforms())
            if (auto* d = qobject_cast<TuacontdetailForm*>(f))
                v.push_back(d);
        return v;
    };
    const auto& list = w->ua.st.contralist;
    w->contrasGrid->cellclick(5, 1);
    ASSERT_EQ(detailwindows().size(), 1u);
    TuacontdetailForm* d = detailwindows()[0];
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->contra.cliq1, list[0].cliq1);
    EXPECT_EQ(d->contra.cliq2, list[0].cliq2);
    EXPECT_EQ(d->contra.ibelowj, list[0].ibelowj);
    EXPECT_EQ(d->arcs.size(), w->ua.contraarcs(list[0], w->ua.st.numspecies).size());
    EXPECT_EQ(d->colnames, std::vector<std::string>(w->arr->colnames.begin(), w->arr->colnames.end()));
    // The next click reuses the open window; Copy on a cell keeps the anchor text.
    w->contrasGrid->cellclick(5, 3);
    ASSERT_EQ(detailwindows().size(), 1u);
    EXPECT_EQ(d->contra.cliq1, list[2].cliq1);
    EXPECT_EQ(d->contra.cliq2, list[2].cliq2);
    // A plain cell or a row beyond the list opens nothing new.
    w->contrasGrid->cellclick(4, 1);
    w->contrasGridCellAnchorClick(QString::number(list.size() + 1));
    EXPECT_EQ(d->contra.cliq1, list[2].cliq1);
}

} // namespace

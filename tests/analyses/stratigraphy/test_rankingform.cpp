// The window "Ranking-scaling", opened through the Stratigraphy menu.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTabWidget>

#include "analyses/stratigraphy/rankingUnit.h"
#include "analyses/stratigraphy/stratigraphyforms.h"
#include "app/graphpane.h"
#include "graphics/graphmodel.h"
#include "platform/forms.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/support/windowfixture.h"

class RankingFormTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerstratigraphyforms();
        form->updatemenus();
    }
    // One row per well (W1, W2, ...), one column per event (E1, E2, ...), the depths as a RASC set
    // is read: 0 where the well lacks the event.
    void typewells(const std::vector<std::vector<QString>>& rows) {
        Tdocument& d = form->document();
        const int cols = int(rows[0].size());
        d.setcolcount(4 + cols);
        d.setrowcount(3 + int(rows.size()));
        for (int c = 0; c < cols; ++c)
            d.setcell(4 + c, 2, QStringLiteral("E%1").arg(c + 1));
        for (size_t r = 0; r < rows.size(); ++r) {
            d.setcell(3, 3 + int(r), QStringLiteral("W%1").arg(r + 1));
            for (int c = 0; c < cols; ++c)
                d.setcell(4 + c, 3 + int(r), rows[r][size_t(c)]);
        }
        select(4, 3, 3 + cols, 2 + int(rows.size()));
    }
    TrankingForm* open() { return openwindow<TrankingForm>({"Stratigraphy", "Ranking-Scaling"}); }
    static int count(const TgraphPane* pane, otype kind, bool visibleonly = false) {
        int n = 0;
        for (const grobjectP& o : pane->grc->grobjects)
            n += o->otyp == kind && (!visibleonly || o->visible);
        return n;
    }
    // E2 above E3 above E1 wherever they meet; E4 (in one well, the other a missing cell) below.
    const std::vector<std::vector<QString>> threewells = {
        {"30", "10", "20", "0"}, {"35", "5", "15", "?"}, {"0", "12", "18", "40"}};
};

TEST_F(RankingFormTest, ComputeFillsTablesAndPlots) {
    typewells(threewells);
    TrankingForm* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TMSFMXEdit1->text() + w->TMSFMXEdit2->text() + w->TMSFMXEdit3->text() + w->TMSFMXEdit4->text(),
              "1011");
    // Before the first run the options draw nothing and Copy on Control copies nothing.
    w->labelCheck->setChecked(true);
    w->labelCheck->setChecked(false);
    EXPECT_EQ(w->pane2->grc, nullptr);
    EXPECT_EQ(w->rankingGrid->rowcount(), 1);
    auto* tabs = w->findChild<QTabWidget*>();
    tabs->setCurrentIndex(0);
    QApplication::clipboard()->setText("unchanged");
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), "unchanged");

    w->goButtonClick();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(w->Label8->text(), "0");
    EXPECT_EQ(w->Label6->text(), "1");
    EXPECT_EQ(w->Label10->text(), "0");
    // Ranking: position 1 in the bottom row; every range empty.
    const TresultGrid* g = w->rankingGrid;
    ASSERT_EQ(g->rowcount(), 5);
    EXPECT_EQ(g->cells(0, 0) + "|" + g->cells(1, 0) + "|" + g->cells(2, 0), "Position|Range|Event");
    // E1 and E4 never meet in a well: each could take the other's place.
    const QString events[] = {"E2", "E3", "E1", "E4"}, ranges[] = {"", "", "0-1", "-1-0"};
    for (int p = 1; p <= 4; ++p) {
        EXPECT_EQ(g->cells(0, 5 - p), QString::number(p));
        EXPECT_EQ(g->cells(2, 5 - p), events[p - 1]);
        EXPECT_EQ(g->cells(1, 5 - p), ranges[p - 1]);
    }
    // Scaling: the top row holds only position and event; the others 4 significant digits.
    const TresultGrid* s = w->scalingGrid;
    ASSERT_EQ(s->rowcount(), 5);
    EXPECT_EQ(s->cells(6, 0), "Stdev");
    EXPECT_EQ(s->cells(0, 1), "4");
    EXPECT_EQ(s->cells(2, 1) + s->cells(3, 1) + s->cells(6, 1), "");
    const rasc::Trasc& r = w->result;
    EXPECT_EQ(s->cells(1, 4), QString("E%1").arg(r.eventindices[size_t(r.ircode[1])]));
    EXPECT_EQ(s->cells(2, 4), formatg(r.qdar[2] - r.qdar[1], 4));
    EXPECT_EQ(s->cells(3, 4), formatg(r.qdar[2], 4));
    EXPECT_EQ(s->cells(4, 4), QString::number(r.ssize[1]));

    // Event distribution: all columns count, the missing cell does not (3, 3, 3 wells).
    EXPECT_EQ(w->pane1->grc->xlabeltext, "Wells");
    EXPECT_EQ(w->pane1->grc->ylabeltext, "Events");
    // Scattergram of well 1: three dots with hidden labels, then shown without a run; the line of
    // correlation with its two bands.
    EXPECT_EQ(w->pane2->grc->xlabeltext, "Optimal sequence");
    EXPECT_EQ(w->wellLabel->text(), "W1");
    EXPECT_EQ(count(w->pane2, otype::Txt), 3);
    EXPECT_EQ(count(w->pane2, otype::Txt, true), 0);
    w->labelCheck->setChecked(true);
    EXPECT_EQ(count(w->pane2, otype::Txt, true), 3);
    w->LOCCheck->setChecked(true);
    EXPECT_EQ(count(w->pane2, otype::Polyline), 3);
    // Dendrogram: three merges of two lines each; variance: one bar per well with a line.
    EXPECT_EQ(w->pane3->grc->xlabeltext, "Interevent distance");
    EXPECT_EQ(count(w->pane3, otype::Line), 6);
    EXPECT_EQ(w->pane4->grc->ylabeltext, "Deviation from LOC");
    EXPECT_EQ(w->eventLabel->text(), "E1");
    EXPECT_EQ(count(w->pane4, otype::Rec), 2); // well 3 lacks E1
    w->varianceSpin->setValue(4);
    EXPECT_EQ(w->eventLabel->text(), "E4");

    tabs->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_EQ(QApplication::clipboard()->text(), gridtotext(*w->rankingGrid));
}

TEST_F(RankingFormTest, ParameterMessages) {
    struct Case {
        QString kc, tol, mc1, mc2, message;
    } cases[] = {{"x", "0", "1", "1", "Invalid well threshold, using 1"},
                 {"1", "-1", "1", "1", "Invalid tolerance value, using 0"},
                 {"1", "0", "-2", "1", "Invalid pair threshold, using 1"},
                 {"1", "0", "1", "1.5", "Invalid scaling pair threshold, using 1"},
                 {"5", "0", "1", "1", "No events pass the well threshold"}};
    typewells(threewells);
    TrankingForm* w = open();
    ASSERT_NE(w, nullptr);
    for (const Case& c : cases) {
        w->TMSFMXEdit1->setText(c.kc);
        w->TMSFMXEdit2->setText(c.tol);
        w->TMSFMXEdit3->setText(c.mc1);
        w->TMSFMXEdit4->setText(c.mc2);
        dialogs.clear();
        w->goButtonClick();
        EXPECT_EQ(dialogs.texts, std::vector<QString>{c.message}) << c.message.toStdString();
        EXPECT_TRUE(w->computed);
    }
    // No event left: headers only and empty plots.
    EXPECT_EQ(w->rankingGrid->rowcount(), 1);
    EXPECT_EQ(w->rankingGrid->cells(0, 0), "Position");
    EXPECT_EQ(w->scalingGrid->rowcount(), 1);
    for (const TgraphPane* pane : {w->pane1, w->pane2, w->pane3, w->pane4})
        EXPECT_TRUE(pane->grc->grobjects.empty());

    // A tolerance that is not a number computes nothing.
    w->TMSFMXEdit1->setText("1");
    w->TMSFMXEdit2->setText("");
    dialogs.clear();
    w->goButtonClick();
    EXPECT_EQ(dialogs.texts, std::vector<QString>{"'' is not a valid floating point value"});
    EXPECT_EQ(w->rankingGrid->rowcount(), 1);
    // A tolerance in the user's format.
    w->TMSFMXEdit2->setText(QStringLiteral("0") + decimalseparator() + "5");
    dialogs.clear();
    w->goButtonClick();
    EXPECT_TRUE(dialogs.texts.empty());
    EXPECT_DOUBLE_EQ(w->result.tol, 0.5);
}

TEST_F(RankingFormTest, WellThresholdDropsEventsFromTablesOnly) {
    typewells(threewells);
    TrankingForm* w = open();
    ASSERT_NE(w, nullptr);
    w->TMSFMXEdit1->setText("3");
    w->goButtonClick();
    // Only E2 (in 3 wells) and E3 (in 3 wells) pass.
    EXPECT_EQ(w->rankingGrid->rowcount(), 3);
    EXPECT_EQ(w->rankingGrid->cells(2, 2), "E2");
    EXPECT_EQ(w->rankingGrid->cells(2, 1), "E3");
    // The variance of E1 (below the threshold) has no bars.
    w->varianceSpin->setValue(1);
    int bars = 0;
    for (const grobjectP& o : w->pane4->grc->grobjects)
        bars += o->otyp == otype::Rec;
    EXPECT_EQ(bars, 0);
    EXPECT_EQ(w->varianceSpin->maximum(), 4);
    EXPECT_EQ(w->wellSpin->maximum(), 3);
}

// A RASC set of six wells and eight events, opened through the main window and run with the
// defaults: every event is ranked and scaled; event A lies above B in four wells of six and stays
// first, H is last everywhere.
TEST_F(RankingFormTest, RascSetWithTheDefaults) {
    const std::vector<std::vector<int>> orders = {{1, 2, 3, 4, 5, 6, 7, 8}, {1, 3, 2, 4, 5, 7, 6, 8},
                                                  {2, 1, 3, 5, 4, 6, 8},    {1, 2, 4, 3, 6, 5, 7, 8},
                                                  {1, 2, 3, 4, 6, 7, 8},    {2, 1, 3, 4, 5, 6, 7, 8}};
    QByteArray dic, dat, dep = "DECIMAL DEPTH FILE\n";
    for (char e = 'A'; e <= 'H'; ++e)
        dic += QByteArray("Event ") + e + "\n";
    for (size_t w = 0; w < orders.size(); ++w) {
        const QByteArray name = "Well " + QByteArray::number(int(w) + 1) + "\n";
        dat += name;
        dep += name + "x\ny\n";
        QStringList depths;
        for (size_t l = 0; l < orders[w].size(); ++l) {
            dat += QByteArray::number(orders[w][l]).rightJustified(4, ' ');
            depths << QString::asprintf("%07.2f", 100.0 * double(w + 1) + 10.0 * double(l + 1));
        }
        dat += "-999\n";
        for (qsizetype k = 0; k < depths.size(); k += 9)
            dep += depths.mid(k, 9).join(',').toLatin1() + ",\n";
    }
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto write = [&](const QString& name, const QByteArray& content) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write("set.dic", dic + "LAST\n");
    write("set.dep", dep + "LAST\n");
    write("set.dat", dat + "LAST\n");
    form->openfile(dir.filePath("set.dat"));
    ASSERT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    select(4, 3, 11, 8);
    TrankingForm* w = open();
    ASSERT_NE(w, nullptr);
    w->goButtonClick();
    EXPECT_TRUE(dialogs.texts.empty()) << dialogs.last().toStdString();
    EXPECT_EQ(w->result.N, 8);
    EXPECT_EQ(w->rankingGrid->rowcount(), 9);
    EXPECT_EQ(w->rankingGrid->cells(2, 8), "Event_A");
    EXPECT_EQ(w->rankingGrid->cells(2, 1), "Event_H");
    EXPECT_EQ(w->scalingGrid->rowcount(), 9);
    const rasc::Trasc& r = w->result;
    for (int p = 1; p < 8; ++p)
        EXPECT_LE(r.qdar[size_t(p)], r.qdar[size_t(p + 1)]);
    w->wellSpin->setValue(2);
    w->LOCCheck->setChecked(true);
    w->labelCheck->setChecked(true);
    w->varianceSpin->setValue(4);
    EXPECT_EQ(w->wellLabel->text(), "Well_2");

    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    auto* tabs = w->findChild<QTabWidget*>();
    for (int tab = 0; !keep.isEmpty() && tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        QApplication::processEvents();
        w->grab().save(QStringLiteral("%1/ranking-tab%2.png").arg(keep).arg(tab));
    }
}

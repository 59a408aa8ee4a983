#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include "app/analysisform.h"
#include "app/graphpane.h"
#include "app/mainUnit.h"
#include "graphics/graphseries.h"
#include "graphics/graphsymbols.h"
#include "graphics/windows/graphprefUnit.h"

// A window used only by these tests: a graph on the first page, two graphs side by side on the
// second.
class TgraphpanetestForm : public TanalysisForm {
    Q_OBJECT
public:
    TgraphpanetestForm() : TanalysisForm(nullptr, "Graph pane test", "") {
        tabs = new QTabWidget(this);
        first = addgraphpane(tabs, "One");
        auto* page = new QWidget(tabs);
        auto* row = new QHBoxLayout(page);
        left = addgraphpane(row, 200, 240);
        right = addgraphpane(row, 200, 240);
        tabs->addTab(page, "Two");
        settabs(tabs);
    }
    // One dot at (x, x) in the given colour.
    static void plot(TgraphPane* pane, double x, TAlphaColor colour) {
        if (pane->startplot())
            pane->grc->axes = true;
        adddot(pane->grc, 1, colour, x, x);
        pane->grc->xscalestart = pane->grc->yscalestart = 0;
        pane->grc->xscaleend = pane->grc->yscaleend = 10;
        pane->showplot();
    }
    QTabWidget* tabs;
    TgraphPane* first;
    TgraphPane* left;
    TgraphPane* right;
};

namespace {

class GraphPaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        installgraphprefform();
        w = new TgraphpanetestForm;
    }
    void TearDown() override { delete w.data(); }
    // The clipboard holds the picture (pixels compared, whatever format it was stored in).
    static bool onclipboard(const QImage& picture) {
        return QApplication::clipboard()->image().convertToFormat(QImage::Format_ARGB32) ==
               picture.convertToFormat(QImage::Format_ARGB32);
    }
    static QWidget* prefs(const TgraphPane* pane) { return qobject_cast<QWidget*>(pane->grc->prefForm.data()); }
    QPointer<TgraphpanetestForm> w;
};

TEST_F(GraphPaneTest, GraphIsMadeAtTheFirstPlotAndKeptAfterwards) {
    EXPECT_EQ(w->first->grc, nullptr);
    EXPECT_EQ(w->first->bitmap.size(), QSize(381, 346));
    EXPECT_EQ(w->left->bitmap.size(), QSize(200, 240));
    ASSERT_NE(w->graphsetButton, nullptr);
    EXPECT_EQ(w->graphsetButton->text(), "Graph settings");
    EXPECT_EQ(w->findChildren<QPushButton*>().count(w->graphsetButton), 1); // one button for three panes

    TgraphpanetestForm::plot(w->first, 5, 0xFFFF0000);
    grcontext* g = w->first->grc;
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->bitmap, &w->first->bitmap);
    EXPECT_EQ(g->paintbox, w->first);
    EXPECT_EQ(w->first->bitmap.pixel(60 + 261 / 2, 70 + 206 / 2), 0xFFFF0000u); // the dot in the middle
    w->first->grc->grid = true;
    TgraphpanetestForm::plot(w->first, 2, 0xFF0000FF); // a replot empties the same graph
    EXPECT_EQ(w->first->grc.get(), g);
    EXPECT_EQ(g->grobjects.size(), 1u);
    EXPECT_TRUE(g->grid);
    EXPECT_TRUE(g->axes);
}

TEST_F(GraphPaneTest, ResizeRedrawsAtThePaneSizeOnceThereIsAGraph) {
    w->resize(700, 500);
    w->show();
    QApplication::processEvents();
    EXPECT_EQ(w->first->bitmap.size(), QSize(381, 346)); // no graph yet: the bitmap waits
    TgraphpanetestForm::plot(w->first, 5, 0xFFFF0000);
    w->resize(800, 640);
    QApplication::processEvents();
    ASSERT_EQ(w->first->bitmap.size(), w->first->size());
    EXPECT_NE(w->first->size(), QSize(381, 346));
    const QSize s = w->first->size();
    EXPECT_EQ(w->first->grc->width, s.width() - 120);
    EXPECT_EQ(w->first->grc->height, s.height() - 140);
    const QString keep = qEnvironmentVariable("TAVO_RENDER_DIR");
    if (!keep.isEmpty())
        w->grab().save(keep + "/graphpane-window.png");
    // Redrawn at the new size: the dot sits in the middle of the new plot area.
    EXPECT_EQ(w->first->bitmap.pixel(60 + (s.width() - 120) / 2, 70 + (s.height() - 140) / 2), 0xFFFF0000u);
}

TEST_F(GraphPaneTest, CopyAndGraphSettingsTakeTheVisibleGraph) {
    TgraphpanetestForm::plot(w->first, 5, 0xFFFF0000);
    TgraphpanetestForm::plot(w->left, 3, 0xFF00FF00);
    TgraphpanetestForm::plot(w->right, 7, 0xFF0000FF);
    w->show();
    QApplication::processEvents();

    w->tabs->setCurrentIndex(0);
    w->copyButton->click();
    EXPECT_TRUE(onclipboard(w->first->bitmap));
    w->graphsetButton->click();
    EXPECT_TRUE(prefs(w->first)->isVisible());
    EXPECT_EQ(qobject_cast<TgraphprefForm*>(prefs(w->first))->mygrc, w->first->grc.get());
    prefs(w->first)->hide();

    // Two graphs on one page: the first until the other is clicked.
    w->tabs->setCurrentIndex(1);
    QApplication::processEvents();
    EXPECT_EQ(w->currentgraph(), w->left);
    QTest::mouseClick(w->right, Qt::LeftButton);
    EXPECT_EQ(w->currentgraph(), w->right);
    w->copyButton->click();
    EXPECT_TRUE(onclipboard(w->right->bitmap));
    w->graphsetButton->click();
    EXPECT_TRUE(prefs(w->right)->isVisible());
    EXPECT_FALSE(prefs(w->left)->isVisible());
    EXPECT_FALSE(prefs(w->first)->isVisible());

    // The click on the second page does not carry over to the first.
    w->tabs->setCurrentIndex(0);
    EXPECT_EQ(w->currentgraph(), w->first);
}

TEST_F(GraphPaneTest, GraphSettingsBeforeTheFirstPlotDoesNothing) {
    w->show();
    w->graphsetButton->click();
    w->copyButton->click();
    EXPECT_TRUE(onclipboard(w->first->bitmap)); // the white bitmap
    EXPECT_EQ(w->first->grc, nullptr);
}

TEST_F(GraphPaneTest, TheGraphGoesWithItsPaneAndThePanesWithTheWindow) {
    TgraphpanetestForm::plot(w->first, 5, 0xFFFF0000);
    TgraphpanetestForm::plot(w->left, 3, 0xFF00FF00);
    w->show();
    w->graphsetButton->click();
    QPointer<QWidget> firstprefs = prefs(w->first);
    QPointer<QWidget> leftprefs = prefs(w->left);
    ASSERT_TRUE(firstprefs->isVisible());

    delete w->left; // a pane removed while the window stays frees its graph
    EXPECT_TRUE(leftprefs.isNull());
    EXPECT_FALSE(firstprefs.isNull());

    w->closeButton->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(w.isNull());
    EXPECT_TRUE(firstprefs.isNull());
}

// Graphs draw the user's pictures "Image 1" to "Image 8" from the main window, read at every draw.
TEST_F(GraphPaneTest, PicturesComeFromTheMainWindow) {
    auto* main = new TmainForm;
    TgraphPane* pane = w->first;
    pane->startplot();
    addsymbol(pane->grc, 1, "Image 2", 0, 5, 5);
    pane->grc->xscaleend = pane->grc->yscaleend = 10;
    pane->showplot();
    const QPoint centre(60 + 261 / 2, 70 + 206 / 2);
    EXPECT_EQ(pane->bitmap.pixel(centre), 0xFFFFFFFFu); // no picture loaded yet
    QImage picture(30, 30, QImage::Format_ARGB32);
    picture.fill(0xFF00FF00);
    main->symbitmaps[2] = picture;
    pane->showplot();
    EXPECT_EQ(pane->bitmap.pixel(centre), 0xFF00FF00u);
    delete main;
    pane->showplot(); // the window is gone: no picture, no crash
    EXPECT_EQ(pane->bitmap.pixel(centre), 0xFFFFFFFFu);
}

} // namespace

#include "test_graphpane.moc"

// The circular windows through their menu items, on angles typed into the grid.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QClipboard>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "analyses/spatial/circcorrUnit.h"
#include "analyses/spatial/circoneUnit.h"
#include "analyses/spatial/circtwoUnit.h"
#include "analyses/spatial/spatialforms.h"
#include "analyses/spatial/sphericalUnit.h"
#include "app/graphpane.h"
#include "graphics/graphrender.h"
#include "numlib/messages.h"
#include "numlib/random.h"
#include "platform/resulttext.h"
#include "tests/support/windowfixture.h"

namespace {

// The menu path shared by the windows in these tests. The `open` template adds the item's caption
// as the last step of the path.
const QStringList circmenu = {"Geometry", "Directional analysis"};

// Fixture for tests that drive the windows as a user would: type columns, select a block of cells,
// run the menu item, then read labels, markup and graph objects. A window is first obtained with
// `open`, which gives its pointer. After that `openmenutarget` with the class name runs the same
// window on the current selection, so the pointer from `open` stays in use through reruns and
// refusals.
class CircularWindowTest : public UnivariateWindowTest {
protected:
    // The base set-up comes first because `form` is used right after it. The spatial windows are
    // registered before the menus are updated, so that the update finds them when `open` later
    // goes through the menu path.
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registerspatialforms();
        form->updatemenus();
    }
    // A result that is not null does not mean that the data were accepted: a window that refuses
    // its selection is still created and returned, but stays hidden. Tests therefore check the
    // pointer and `isVisible` separately.
    template <typename T> T* open(const char* item) { return openwindow<T>(circmenu + QStringList{item}); }
    // The samples of the compute tests (R circular peers there).
    void typesamples() {
        // The header holds the three characters that markup must escape, so the same name tests
        // the escaping in the result text (A&lt;&amp;&gt;), the decoding on copy and the plain
        // graph title.
        typecolumn(4, "A<&>", numbers({10, 45, 80, 355, 300, 70, 130, 15, 200, 50}));
        // Two values fewer than in column 4. With rows 3 to 12 selected the block has ten rows,
        // and the last two of this column have to be left out for N to be 8.
        typecolumn(5, "B", numbers({100, 135, 85, 160, 120, 95, 140, 110}));
        typecolumn(6, "C", numbers({15, 60, 70, 340, 280, 95, 100, 30, 210, 40}));
    }
    // Number of objects of one kind in the pane's graph; each comparison adds 0 or 1. The pane
    // must already have a graph, since `grc` is dereferenced without a test.
    static int count(const TgraphPane* pane, otype kind) {
        int k = 0;
        for (const auto& o : pane->grc->grobjects)
            k += o->otyp == kind;
        return k;
    }
};

TEST_F(CircularWindowTest, TwoSamplesTextAndRefusals) {
    typesamples();
    select(4, 3, 5, 12);
    auto* w = open<TcirctwoForm>("Circular, two samples");
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    // Numbers appear with five significant digits and without trailing zeros: the mean 41.50798…
    // becomes 41.508, 117.90184… becomes 117.9 and p = 0.00523907… becomes 0.0052391. The whole
    // string is compared, so a changed tab position or space in a label fails the test as well.
    const QString expected = QString::fromUtf8(
        "<i><b>A&lt;&amp;&gt;</b></i><ind x=\"200\"><i><b>B</b></i><br><br>"
        "<b><i>N</i>:</b><ind x=\"100\">10<ind x=\"200\"><b><i>N</i> :</b><ind x=\"310\">8<br>"
        "<b>Mean:</b><ind x=\"100\">41.508<ind x=\"200\"><b>Mean:</b><ind x=\"310\">117.9<br>"
        "<b>Rayleigh\u00b4s <i>R</i>:</b><ind x=\"100\">4.9809<ind x=\"200\"><b>Rayleigh\u00b4s <i>R</i> "
        ":</b><ind x=\"310\">7.3265<br><br>"
        "<b>Watson-Williams test for equal means</b><br>"
        "<b>Overall <i>kappa</i> :</b><ind x=\"100\">1.9175<br>"
        "<b>Overall <i>R</i> :</b><ind x=\"100\">9.7804<br>"
        "<b><i>U</i> :</b><ind x=\"100\">8.4916<ind x=\"200\"><b><i>p</i> (same mean):</b><ind "
        "x=\"310\">0.010141<br><br>"
        "<b>Mardia-Watson-Wheeler test for equal distributions</b><br>"
        "<b><i>W</i> :</b><ind x=\"100\">10.503<ind x=\"200\"><b><i>p</i> (same):</b><ind x=\"310\">0.0052391<br>");
    EXPECT_EQ(w->circtwo_HTMLText->markup(), expected);
    w->copyButtonClick();
    // In the copied text the tab positions of the markup are tab characters, its breaks are
    // newlines, and the header is back to its typed form.
    EXPECT_TRUE(QApplication::clipboard()->text().startsWith("A<&>\tB\n\nN:\t10\tN :\t8\n"));

    // A one-angle sample is refused and the window keeps working on the data it holds.
    typecolumn(7, "D", numbers({5}));
    select(6, 3, 7, 12);
    form->openmenutarget("TcirctwoForm");
    EXPECT_EQ(dialogs.last(), "More than one value must be given");
    select(4, 3, 4, 12);
    form->openmenutarget("TcirctwoForm");
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
    // Ticking the box computes again from the samples the window holds, not from the selection,
    // which is now the single column 4. N = 8 in the second sample shows that B survived both
    // refusals, and the changed text shows that the box took effect.
    w->orientationsCheck->setChecked(true);
    EXPECT_TRUE(w->circtwo_HTMLText->markup().contains("<ind x=\"310\">8<br>"));
    EXPECT_NE(w->circtwo_HTMLText->markup(), expected);
}

TEST_F(CircularWindowTest, CorrelationTextAndRefusals) {
    typesamples();
    // Three columns, one too many: this first run creates the window but must leave it hidden.
    select(4, 3, 6, 12);
    auto* w = open<TcirccorrForm>("Circular correlation");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
    EXPECT_FALSE(w->isVisible());
    // A selection is one rectangle of cells, so the second sample is typed over B to stand next to
    // A.
    typecolumn(5, "C", numbers({15, 60, 70, 340, 280, 95, 100, 30, 210, 40}));
    select(4, 3, 5, 12);
    form->openmenutarget("TcirccorrForm");
    ASSERT_TRUE(w->isVisible());
    // cor.circular(test = TRUE): r 0.951034751628697, T 2.36321450779613, p 0.0181171796605348
    EXPECT_EQ(
        w->circcorr_HTMLText->markup(),
        QString::fromUtf8("<i><b>A&lt;&amp;&gt;</b></i><ind x=\"200\"><i><b>C</b></i><br><br>"
                          "<b><i>N</i>:</b><ind x=\"100\">10<br>"
                          "<b>Mean:</b><ind x=\"100\">41.508<ind x=\"200\"><b>Mean:</b><ind x=\"310\">44.451<br><br>"
                          "<b>Circular correlation coefficient <i>R</i> :</b><ind x=\"250\">0.95103<br><br>"
                          "<b>Jammalamadaka-Sengupta test for circular correlation</b><br>"
                          "<b><i>T</i> :</b><ind x=\"100\">2.3632<ind x=\"200\"><b><i>p</i> "
                          "(uncorr):</b><ind x=\"310\">0.018117<br>"));
    // A single pair is refused; the text stays.
    const QString before = w->circcorr_HTMLText->markup();
    // Three values against one: the unequal lengths are reported before the number of pairs is
    // looked at.
    typecolumn(8, "F", numbers({1, 2, 3}));
    typecolumn(9, "G", numbers({1}));
    select(8, 3, 9, 5);
    form->openmenutarget("TcirccorrForm");
    EXPECT_EQ(dialogs.last(), "Equal number of values in the two columns required");
    typecolumn(9, "G", {"?", "?", "7"});
    // Column G now fills three rows, so the length check passes with its missing cells included.
    // Only the pair (3, 7) is complete, and one pair is too few.
    form->openmenutarget("TcirccorrForm");
    EXPECT_EQ(dialogs.last(), "More than one value pair must be given");
    EXPECT_EQ(w->circcorr_HTMLText->markup(), before);
}

TEST_F(CircularWindowTest, OneSampleBusyStateTextAndKeptGraph) {
    typesamples();
    select(4, 3, 4, 12);
    struct Seen {
        int calls = 0, busy = 0, reruns = 0;
    } seen;
    TcirconeForm* w = nullptr;
    // The handler is called from inside the computation, while `open` has not yet returned, so it
    // looks the window up among the open forms. It records what it sees in locals captured by
    // reference, which is why the previous handler is put back once the run is over.
    const auto previous = setnlkeepalivehandler([&] {
        ++seen.calls;
        for (QWidget* f : openforms())
            if (auto* c = qobject_cast<TcirconeForm*>(f))
                w = c;
        // A call counts as busy only when every sign holds at once: the flag, the indicator and
        // the three disabled controls. Equality of `busy` and `calls` afterwards then proves the
        // state at each call. `isVisibleTo` asks about the indicator relative to its window, so
        // the answer does not depend on the window itself being on screen yet.
        if (w && w->processing && w->AniIndicator1->isVisibleTo(w) && !w->geoCheck->isEnabled() &&
            !w->orientCheck->isEnabled() && !w->closeButton->isEnabled())
            ++seen.busy;
        if (w && w->processing) {
            // The number of dialog texts before and after the nested call shows whether it raised
            // a message.
            const int before = static_cast<int>(dialogs.texts.size());
            w->execute(); // ignored while busy
            seen.reruns += static_cast<int>(dialogs.texts.size()) - before;
        }
    });
    // The bootstrap draws random numbers; a fixed seed makes the run repeatable.
    setseed(-11);
    w = open<TcirconeForm>("Circular, one sample");
    // The window exists before execute runs: the menu creates, then executes it.
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    setnlkeepalivehandler(previous);
    EXPECT_GE(seen.calls, 9); // five bootstrap points and the four after the tests
    EXPECT_EQ(seen.busy, seen.calls);
    EXPECT_EQ(seen.reruns, 0);
    EXPECT_FALSE(w->processing);
    EXPECT_TRUE(w->geoCheck->isEnabled());
    EXPECT_FALSE(w->AniIndicator1->isVisibleTo(w));

    const QString text = w->TMSFMXHTMLText1->markup();
    // The comparison stops at the opening bracket of the confidence interval. The limits are left
    // open, and the later checks go on from kappa.
    EXPECT_TRUE(text.startsWith("<b>Circular mean:</b><ind x=\"130\">41.508<br><b>95% confidence:</b><ind x=\"130\">("))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<b>kappa:</b><ind x=\"130\">0.97997<br><br>"));
    EXPECT_TRUE(text.contains(QString::fromUtf8("<b>Watson\u00b4s <i>U</i><sup>2</sup> test for von Mises "
                                                "distribution</b><br><b><i>U</i><sup>2</sup>:</b><ind x=\"90\">")));
    EXPECT_TRUE(text.contains("<ind x=\"250\">&gt;0.5<br><br>"));
    // The p of Rao's test is interpolated in its table: U = 131 lies a fifth of the way from 130
    // to 135, so 0.8 · 0.423 + 0.2 · 0.355 = 0.4094.
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(
        "<b>Tests for preferred direction</b><br>"
        "<b>Rayleigh\u00b4s <i>R</i>:</b><ind x=\"90\">0.4981<ind x=\"160\"><b><i>p</i> (uniform):</b><ind "
        "x=\"250\">0.080976<br>"
        "<b>Rao\u00b4s <i>U</i>:</b><ind x=\"90\">131<ind x=\"160\"><b><i>p</i> (uniform):</b><ind x=\"250\">0.4094<br>"
        "<b><i>chi</i><sup>2</sup> (df=3):</b><ind x=\"90\">6.8<ind x=\"160\"><b><i>p</i> (uniform):</b><ind "
        "x=\"250\">0.078553<br>")))
        << text.toStdString();

    // The paint box is as high as it is wide plus 20, and its bitmap follows, at any window size.
    TgraphPane* pane = w->PaintBox1;
    // The sizes go up and then down, so the pane and its bitmap must both grow and shrink. The
    // events have to be processed before measuring, because the layout and the bitmap follow the
    // resize through them.
    for (const QSize size : {QSize(560, 480), QSize(820, 700), QSize(500, 460)}) {
        w->resize(size);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->height(), pane->width() + 20) << size.width();
        EXPECT_EQ(pane->bitmap.size(), pane->size()) << size.width();
    }
    EXPECT_GT(pane->width(), 0);

    // Rose plot by default; an arrow plot has one line per angle in layer 1.
    ASSERT_TRUE(pane->grc);
    EXPECT_EQ(pane->grc->title, "A<&>");
    // Line count of the rose plot with the default settings, compared again after the detour
    // through the arrow plot.
    const int lines = count(pane, otype::Line);
    w->arrowRadio->setChecked(true);
    EXPECT_EQ(count(pane, otype::Line), 12 + 10); // 12 spokes and 10 arrows (no rose sectors)
    const auto objects = pane->grc->grobjects.size();
    // Neither text that is not a number nor a bin count of 0 may change the drawn objects, which
    // also covers the half-typed states of the edit field.
    w->plotbinsEdit->setText("abc");
    EXPECT_EQ(pane->grc->grobjects.size(), objects);
    w->plotbinsEdit->setText("0");
    EXPECT_EQ(pane->grc->grobjects.size(), objects);
    w->plotbinsEdit->setText("10");
    w->roseRadio->setChecked(true);
    EXPECT_EQ(count(pane, otype::Line), lines);

    // Rerun on another column: the same graph with the user's settings and the new title.
    grcontext* g = pane->grc;
    // The pen width serves as a marker: it differs from what a new graph would be given only if
    // the rerun keeps this object. The raw pointer also lets the test compare identity, not just
    // content.
    g->penwidth = 3;
    select(5, 3, 5, 12);
    form->openmenutarget("TcirconeForm");
    EXPECT_EQ(pane->grc.get(), g);
    EXPECT_EQ(g->penwidth, 3);
    EXPECT_EQ(g->title, "B");
    // Two columns are refused and the window keeps the column it holds.
    select(4, 3, 5, 12);
    form->openmenutarget("TcirconeForm");
    EXPECT_EQ(dialogs.last(), "Please select one column");
    // The box recomputes from the held column. 117.9 is the mean of B, so the refused selection
    // replaced nothing, and the geographic convention leaves the reported mean as it was.
    w->geoCheck->setChecked(true);
    EXPECT_TRUE(w->TMSFMXHTMLText1->markup().startsWith("<b>Circular mean:</b><ind x=\"130\">117.9<br>"));

    // Copy on the statistics tab: the plain text with the entities decoded.
    w->TabControl1->setCurrentIndex(1);
    w->copyButtonClick();
    EXPECT_TRUE(QApplication::clipboard()->text().contains("(von Mises):\t"));
}

TEST_F(CircularWindowTest, RoseAndArrowGraphsExportAsSvgAndPdf) {
    typesamples();
    select(4, 3, 4, 12);
    auto* w = open<TcirconeForm>("Circular, one sample");
    ASSERT_NE(w, nullptr);
    // The optional parts are switched on so that they are in the exported files too.
    w->meanCheck->setChecked(true);
    w->countsCheck->setChecked(true);
    w->kdeCheck->setChecked(true);
    QTemporaryDir dir;
    // Gives the exit code of an external checker, or 0 when the tool is not installed, so that the
    // export checks do not depend on the machine. The wait has no time limit.
    const auto run = [](const QString& tool, const QStringList& args) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return 0;
        QProcess proc;
        proc.start(tool, args);
        proc.waitForFinished(-1);
        return proc.exitCode();
    };
    for (QRadioButton* type : {w->roseRadio, w->arrowRadio}) {
        type->setChecked(true);
        // Orientations are on for the arrow plot only, so the two passes cover directional and
        // axial data. The files are named after the button texts and do not overwrite each other.
        w->orientCheck->setChecked(type == w->arrowRadio);
        QString error;
        const QString svg = dir.filePath(type->text() + ".svg"), pdf = dir.filePath(type->text() + ".pdf");
        ASSERT_TRUE(savegraphsvg(w->PaintBox1->grc, svg, error)) << error.toStdString();
        ASSERT_TRUE(savegraphpdf(w->PaintBox1->grc, pdf, error)) << error.toStdString();
        EXPECT_EQ(run("xmllint", {"--noout", svg}), 0);
        EXPECT_EQ(run("rsvg-convert", {"-o", svg + ".png", svg}), 0);
        EXPECT_EQ(run("qpdf", {"--check", pdf}), 0);
    }
}

TEST_F(CircularWindowTest, StereonetFormatsMeanAndColours) {
    typecolumn(4, "trend", numbers({30, 45, 60, 20, 300}));
    typecolumn(5, "plunge", numbers({20, 35, 10, 50, 5}));
    select(4, 3, 4, 7);
    auto* w = open<TsphericalForm>("Spherical, one sample");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(dialogs.last(), "Two columns must be selected");
    EXPECT_FALSE(w->isVisible());
    select(4, 3, 5, 7);
    form->openmenutarget("TsphericalForm");
    ASSERT_TRUE(w->isVisible());
    // R: trend 22.852, plunge 30.928; S 8.911, S* 9.276, p 0.09855
    EXPECT_EQ(w->meanLabel->text(), "22.9; 30.9");
    EXPECT_EQ(w->sLabel->text(), "S: 8.911");
    EXPECT_EQ(w->ssLabel->text(), "S*: 9.276");
    EXPECT_EQ(w->pLabel->text(), "p(unif.): 0.09855");
    TgraphPane* pane = w->PaintBox1;
    EXPECT_EQ(count(pane, otype::Line), 4); // the four ticks

    // Grey scale with the map: contour lines blue and the mean cross red.
    pane->grc->colorscheme = 1;
    // Each box redraws the graph, so the colour scheme is set before them.
    w->meanCheck->setChecked(true);
    w->contourCheck->setChecked(true);
    w->mapCheck->setChecked(true);
    // Colours are alpha, red, green, blue from the highest byte down: 0xFF0000FF is opaque blue
    // and 0xFFFF0000 opaque red. The cross of the mean consists of two lines, and the four black
    // ones are the ticks counted before.
    int blue = 0, red = 0, black = 0;
    for (const auto& o : pane->grc->grobjects)
        if (o->otyp == otype::Line) {
            blue += o->Color == 0xFF0000FF;
            red += o->Color == 0xFFFF0000;
            black += o->Color == 0xFF000000;
        }
    EXPECT_GT(blue, 0);
    EXPECT_EQ(red, 2);
    EXPECT_EQ(black, 4);
    // The density grid is kept while only drawing options change; the smoothing, the projection
    // and new data compute it again.
    const auto bluelines = [&] {
        int k = 0;
        for (const auto& o : pane->grc->grobjects)
            k += o->otyp == otype::Line && o->Color == 0xFF0000FF;
        return k;
    };
    // The counter is read after map and contours have been drawn, so the first grid is already
    // included and only later computations show up as a difference.
    const int grids = w->gridcomputations;
    w->labelsCheck->setChecked(true);
    w->meanCheck->setChecked(false);
    w->meanCheck->setChecked(true);
    EXPECT_EQ(w->gridcomputations, grids);
    EXPECT_EQ(bluelines(), blue);
    // The remainder wraps the last entry round to the first. The index thus really changes
    // whatever the starting entry, and a combo box signals only a real change.
    w->smoothCombo->setCurrentIndex((w->smoothCombo->currentIndex() + 1) % w->smoothCombo->count());
    EXPECT_EQ(w->gridcomputations, grids + 1);
    // With two entries, 1 minus the index switches between 0 and 1; the same expression used again
    // restores the first projection.
    w->projectCombo->setCurrentIndex(1 - w->projectCombo->currentIndex());
    EXPECT_EQ(w->gridcomputations, grids + 2);
    w->projectCombo->setCurrentIndex(1 - w->projectCombo->currentIndex());
    // The contours can equal the first count only under the same settings, so smoothing goes back
    // to its first entry before the rerun.
    w->smoothCombo->setCurrentIndex(0);
    form->openmenutarget("TsphericalForm");
    // The rerun has started a new graph without the earlier scheme. It is set again, and the
    // contour box is switched off and on to draw the lines in the counted colour.
    pane->grc->colorscheme = 1;
    w->contourCheck->setChecked(false);
    w->contourCheck->setChecked(true);
    EXPECT_EQ(bluelines(), blue); // the same data give the same contours afresh
    QTemporaryDir dir;
    QString error;
    const auto run = [](const QString& tool, const QStringList& args) {
        if (QStandardPaths::findExecutable(tool).isEmpty())
            return 0;
        QProcess proc;
        proc.start(tool, args);
        proc.waitForFinished(-1);
        return proc.exitCode();
    };
    w->planeCheck->setChecked(true);
    ASSERT_TRUE(savegraphsvg(pane->grc, dir.filePath("net.svg"), error)) << error.toStdString();
    ASSERT_TRUE(savegraphpdf(pane->grc, dir.filePath("net.pdf"), error)) << error.toStdString();
    EXPECT_EQ(run("xmllint", {"--noout", dir.filePath("net.svg")}), 0);
    EXPECT_EQ(run("rsvg-convert", {"-o", dir.filePath("net.png"), dir.filePath("net.svg")}), 0);
    EXPECT_EQ(run("qpdf", {"--check", dir.filePath("net.pdf")}), 0);

    // Dip azimuth 90, dip 30 and strike 0, dip 30 are the same pole and plane.
    typecolumn(6, "a", numbers({90, 0}));
    typecolumn(7, "b", numbers({30, 30}));
    select(6, 3, 7, 4);
    form->openmenutarget("TsphericalForm");
    EXPECT_NE(pane->grc->colorscheme, 1); // a rerun starts a new graph
    w->formatCombo->setCurrentIndex(1);
    // A copy, because the next change of format fills `data` again. The first row is read as dip
    // azimuth 90 and dip 30, the second then as strike 0 and dip 30. A plane dips at right angles
    // to its strike, 0 + 90 = 90, so the three components must agree.
    const TarrayD dip = w->data[0];
    w->formatCombo->setCurrentIndex(2);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(w->data[1][static_cast<size_t>(k)], dip[static_cast<size_t>(k)], 1e-12);
    // Opposite lines have no mean: "-" and no cross.
    typecolumn(6, "a", numbers({10, 190}));
    typecolumn(7, "b", numbers({20, -20}));
    // The format returns to the first entry, so that the typed pairs are read as trend and plunge
    // again.
    w->formatCombo->setCurrentIndex(0);
    form->openmenutarget("TsphericalForm");
    w->meanCheck->setChecked(true);
    EXPECT_EQ(w->meanLabel->text(), "-");
    int lines = 0;
    for (const auto& o : pane->grc->grobjects)
        lines += o->otyp == otype::Line && o->Color == 0xFFFF0000;
    EXPECT_EQ(lines, 0);
}

} // namespace

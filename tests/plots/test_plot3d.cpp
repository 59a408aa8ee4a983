// The 3D plot and the surface windows: the scenes they build, checked without drawing them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <cmath>

#include <QCheckBox>
#include <QComboBox>
#include <QDial>
#include <QLabel>
#include <QSlider>

#include "platform/view3d/view3d.h"
#include "plots/paramsurfaceUnit.h"
#include "plots/plot3dUnit.h"
#include "plots/plotforms.h"
#include "plots/surfaceUnit.h"
#include "tests/support/gridwindowtest.h"

namespace {

// Fixture for the tests that go through the data grid: a test writes cells with rows, opens a
// window by its class name and then inspects that window's scene. The plain TEST cases further
// down call the scene builders directly and need neither grid nor window.
class Plot3dTest : public GridWindowTest {
protected:
    void SetUp() override {
        GridWindowTest::SetUp();
        // SetUp runs before each test, but a function's static is initialised once per process, so
        // the window classes are registered a single time however many tests use the fixture.
        static const bool once = [] {
            registerplotforms();
            return true;
        }();
        (void)once;
    }
    // Rows of numbers ("?" for NaN), optionally with a symbol per row.
    void rows(const std::vector<std::vector<double>>& values, const QStringList& symbols = {},
              const QStringList& names = {}) {
        // Cells hold text, so numbers are written with 17 significant digits, enough for a double
        // to come back unchanged. A test can therefore compare plotted values exactly.
        std::vector<std::vector<QString>> block;
        for (const auto& r : values) {
            block.emplace_back();
            for (double v : r)
                block.back().push_back(std::isnan(v) ? QStringLiteral("?") : QString::number(v, 'g', 17));
        }
        // The grid grows when the block needs it and is not shrunk here. The width comes from the
        // first row, so values must have at least one row and its rows should be equally long.
        doc->setrowcount(std::max(doc->rowcount(), FIXEDROWS + static_cast<int>(values.size())));
        doc->setcolcount(std::max(doc->colcount(), FIXEDCOLS + static_cast<int>(values[0].size())));
        // setcell takes the column first, then the row. Symbols go into column 2 beside the data
        // rows, and names into row 2 above the data columns. Both are written before the block
        // itself.
        for (int i = 0; i < symbols.size(); ++i)
            doc->setcell(2, FIXEDROWS + i, symbols[i]);
        for (int j = 0; j < names.size(); ++j)
            doc->setcell(FIXEDCOLS + j, 2, names[j]);
        fill(block);
    }
    // Collects pointers into s.objects in scene order. They dangle as soon as the scene's object
    // list is rebuilt, so use them before the next plot or rerun.
    static std::vector<const T3dobject*> all(const T3dscene& s, const std::function<bool(const T3dobject&)>& keep) {
        std::vector<const T3dobject*> found;
        for (const T3dobject& o : s.objects)
            if (keep(o))
                found.push_back(&o);
        return found;
    }
    static bool ismarker(const T3dobject& o) {
        return o.Tag > 0 && (o.kind != T3dkind::Cylinder || o.Tag < 1000000) && o.kind != T3dkind::Text;
    }
};

// The tests' mark for a missing value: rows writes it to the grid as "?", and blockof turns it
// into MISSING.
const double nan = std::nan("");

// Builds plot input without a grid. The coordinate, bubble and colour vectors count points from 1
// and carry a dummy element at index 0, but symbols counts from 0: point 3 has vecx[3] and
// symbols[2].
Tplot3dpoints pointsof(const std::vector<std::array<double, 4>>& p, bool bubbles, const std::string& symbol = "Dot") {
    Tplot3dpoints pts;
    pts.hasbubble = bubbles;
    pts.vecx = pts.vecy = pts.vecz = pts.vecbub = {0};
    pts.colors = {0};
    for (const auto& q : p) {
        pts.vecx.push_back(q[0]);
        pts.vecy.push_back(q[1]);
        pts.vecz.push_back(q[2]);
        pts.vecbub.push_back(q[3]);
        // The size before the push is the point's own number, so point 1 gets 0xFF000001, point 2
        // gets 0xFF000002 and so on. Different colours let a test tell which point an object took
        // its colour from.
        pts.colors.push_back(0xFF000000u + static_cast<uint32_t>(pts.colors.size()));
        pts.symbols.push_back(symbol);
    }
    pts.num = static_cast<int>(p.size());
    return pts;
}

// Three rows of six columns are read as two x, y, z triples per row, which makes six points: row 1
// gives points 1 and 2, row 2 gives 3 and 4, row 3 gives 5 and 6.
TEST_F(Plot3dTest, SixColumnsGiveTwoPointsPerRowTitledByTheFirstThreeColumns) {
    rows({{1, 2, 3, 4, 5, 6}, {7, 8, 9, 10, 11, 12}, {2, 1, 0, 5, 5, 5}}, {"Square", "Oval", "Star"},
         {"east", "north", "depth", "e2", "n2", "d2"});
    // Column 1 holds the row's colour. Colouring just the second data row must make points 3 and 4
    // equal and different from point 2, which belongs to the first row.
    doc->setcell(1, FIXEDROWS + 1, QStringLiteral("Red"));
    auto w = open<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    ASSERT_EQ(w->points.num, 6);
    // Point 2 is the second triple of row 1 (4, 5, 6), and point 4 the second triple of row 2 (10,
    // 11, 12).
    EXPECT_EQ(w->points.vecx[2], 4);
    EXPECT_EQ(w->points.vecz[4], 12);
    EXPECT_EQ(w->points.colors[3], w->points.colors[4]);
    EXPECT_NE(w->points.colors[2], w->points.colors[3]);
    // Indices 2 and 3 are points 3 and 4 here, because symbols counts from 0, unlike the vectors
    // checked above.
    EXPECT_EQ(w->points.symbols[2], "Oval");
    EXPECT_EQ(w->points.symbols[3], "Oval");
    // Both points of a row have the row's solid: cubes for row 1, "Oval" spheres for row 2.
    EXPECT_EQ(w->scene.find(T3dkind::Cube, 2).size(), 1u);
    // An oval's tag is 1000000 plus its point number, where cubes and plain spheres carry the
    // number alone. Code that looks up markers by tag has to know both forms.
    EXPECT_EQ(w->scene.find(T3dkind::Sphere, 1000004).size(), 1u);
    // A star is put together from four cylinders that share the tag of point 6, so one point may
    // own several objects.
    EXPECT_EQ(w->scene.find(T3dkind::Cylinder, 6).size(), 4u); // "Star"
    QStringList titles;
    // Among the texts, being centred is what separates axis titles from tick labels. The scene
    // holds them in the order x, y, z, which the comparison relies on.
    for (const T3dobject* t : all(w->scene, [](const T3dobject& o) { return o.kind == T3dkind::Text && o.centred; }))
        titles << QString::fromStdString(t->text);
    EXPECT_EQ(titles, (QStringList{"east", "north", "depth"}));
}

// A block is refused with a message before anything is changed. That matters most for a window
// that is already open: its points and scene must survive a failed rerun.
TEST_F(Plot3dTest, RefusesShapesItCannotPlotAndKeepsAnOpenWindow) {
    const std::vector<std::vector<std::vector<double>>> bad = {
        {{1, 2, 3}},                        // one row
        {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, // five columns
        {{1, 2}, {3, 4}},                   // two columns
    };
    for (const auto& b : bad) {
        rows(b);
        // Without the clear, the message of the case before would satisfy the check even if this
        // case raised none.
        dialogs.clear();
        EXPECT_FALSE(open<Tplot3dForm>("Tplot3dForm"));
        EXPECT_EQ(dialogs.last(), "Need at least 2 rows, and either a multiple of 3 or exactly 4 columns");
    }
    rows({{1, 2, 3}, {2, 3, 4}, {3, 4, 5}});
    auto w = open<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    const size_t objects = w->scene.objects.size();
    // Two columns are refused, so the window has to keep the three points of the earlier block and
    // the same number of objects.
    rows({{1, 2}, {3, 4}});
    form->openmenutarget("Tplot3dForm");
    EXPECT_EQ(w->points.num, 3);
    EXPECT_EQ(w->scene.objects.size(), objects);
}

// Four columns mean x, y, z and a bubble value. Row 2 lacks its bubble value and is dropped whole,
// although its coordinates are complete, so four rows give three points.
TEST_F(Plot3dTest, ARerunReplacesTheSceneAndSkipsIncompleteRows) {
    rows({{1, 2, 3, 1}, {2, 3, 4, nan}, {3, 4, 5, 2}, {0, 0, 1, 3}});
    auto w = open<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->points.hasbubble);
    EXPECT_EQ(w->points.num, 3);
    const size_t objects = w->scene.objects.size();
    form->openmenutarget("Tplot3dForm");
    // Running again on the same data must give the same count. A scene that was added to instead
    // of rebuilt would hold twice as many objects, and two spheres with tag 1.
    EXPECT_EQ(w->scene.objects.size(), objects);
    EXPECT_EQ(w->scene.find(T3dkind::Sphere, 1).size(), 1u);
}

// Ovals are spheres stretched from the base size 0.04 by 0.7, 1.2 and 0.7. At 100 percent that
// makes them 0.028 wide and deep and 0.048 high.
TEST(Plot3dScene, OvalAndPictureSymbols) {
    const Tplot3dpoints oval = pointsof({{0, 0, 0, 0}, {1, 1, 1, 0}}, false, "Oval");
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(oval, scene, box, 100, Tplot3dtype::Bubbles, false);
    const auto o = scene.find(T3dkind::Sphere, 1000002);
    ASSERT_EQ(o.size(), 1u);
    EXPECT_DOUBLE_EQ(o[0]->width, 0.7 * 0.04);
    EXPECT_DOUBLE_EQ(o[0]->height, 1.2 * 0.04);
    EXPECT_DOUBLE_EQ(o[0]->depth, 0.7 * 0.04);
    // A user's picture as symbol: no marker, but a stick and a segment.
    const Tplot3dpoints picture = pointsof({{0, 0, 0, 0}, {1, 1, 1, 0}}, false, "mypicture.png");
    // Plots into the scene that still holds the ovals. Had plotpoints not emptied it, the oval of
    // point 1 would still be there with tag 1000001 and the count below would not be 0.
    plotpoints(picture, scene, box, 100, Tplot3dtype::Bubbles, false);
    EXPECT_EQ(std::count_if(scene.objects.begin(), scene.objects.end(),
                            [](const T3dobject& x) { return x.Tag == 1 || x.Tag == 2 || x.Tag == 1000001; }),
              0);
    // A stick carries its point number negated, and segments share the tag 1000000. Two points
    // give a single segment.
    EXPECT_EQ(scene.find(T3dkind::Cylinder, -2).size(), 1u);
    EXPECT_EQ(scene.find(T3dkind::Cylinder, 1000000).size(), 1u);
}

// Bubble values are spread linearly over widths from 0.02 to 0.12 and then multiplied by the size
// percentage. Here the values run from 5 to 15, so 10 gives 0.02 + 0.1 * 5 / 10 = 0.07, and 15 at
// 500 percent gives 0.12 * 5 = 0.6.
TEST(Plot3dScene, BubbleAndStickSizes) {
    const Tplot3dpoints p = pointsof({{0, 0, 0, 5}, {1, 2, 3, 15}, {2, 1, 2, 10}}, true);
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, false);
    struct Tcase {
        double percent;
        int point;
        double size;
    };
    for (const Tcase& c :
         {Tcase{100, 1, 0.02}, Tcase{100, 2, 0.12}, Tcase{100, 3, 0.07}, Tcase{500, 1, 0.1}, Tcase{500, 2, 0.6}}) {
        // Sizes are worked out afresh from the bubble values, not from the current widths. The 500
        // percent setting is applied in two successive cases, and point 2 still ends at 0.6
        // instead of being enlarged twice.
        setspheresize(scene, p, box, c.percent);
        setsticksize(scene, p, box, c.percent, Tplot3dtype::Bubbles);
        EXPECT_NEAR(scene.find(T3dkind::Sphere, c.point)[0]->width, c.size, 1e-12) << c.percent;
        // Under "Bubbles" the sticks keep 0.2 times the base size 0.04, whatever the size control.
        EXPECT_NEAR(scene.find(T3dkind::Cylinder, -c.point)[0]->width, 0.008, 1e-12);
        // As bars, the sticks take over the width the bubble would have had, in both width and
        // depth. The next case's call with Bubbles must bring them back to the thin size.
        setsticksize(scene, p, box, c.percent, Tplot3dtype::Bars);
        EXPECT_NEAR(scene.find(T3dkind::Cylinder, -c.point)[0]->width, c.size, 1e-12);
        EXPECT_NEAR(scene.find(T3dkind::Cylinder, -c.point)[0]->depth, c.size, 1e-12);
    }
    // Equal bubble values take the middle size.
    const Tplot3dpoints same = pointsof({{0, 0, 0, 4}, {1, 2, 3, 4}}, true);
    plotpoints(same, scene, box, 100, Tplot3dtype::Bubbles, false);
    // With equal values the spread is zero and no position within it can be computed. The middle,
    // (0.02 + 0.12) / 2 = 0.07, is used instead.
    EXPECT_NEAR(scene.find(T3dkind::Sphere, 2)[0]->width, 0.07, 1e-12);
}

// Style changes switch the visibility of objects that plotpoints has already made, so the scene is
// not built again. A "Plus" consists of two objects, which is why three points count as six
// markers.
TEST(Plot3dScene, StylesShowMarkersSticksAndLines) {
    const Tplot3dpoints p = pointsof({{0, 0, 0, 0}, {1, 2, 3, 0}, {2, 0, 1, 0}}, false, "Plus");
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, false);
    // Takes a plain function pointer, which works because the three lambdas below capture nothing.
    // Hidden objects are left out of the count.
    const auto count = [&](bool (*kind)(const T3dobject&)) {
        return std::count_if(scene.objects.begin(), scene.objects.end(),
                             [kind](const T3dobject& o) { return o.visible && kind(o); });
    };
    // The tag alone tells the kinds apart: positive below 1000000 for these markers, negative for
    // sticks, exactly 1000000 for segments. An object with tag 0 falls under none of the three.
    const auto marker = [](const T3dobject& o) { return o.Tag > 0 && o.Tag < 1000000; };
    const auto stick = [](const T3dobject& o) { return o.Tag < 0; };
    const auto segment = [](const T3dobject& o) { return o.Tag == 1000000; };
    struct Tcase {
        Tplot3dtype type;
        long markers, sticks;
    };
    for (const Tcase& c :
         {Tcase{Tplot3dtype::Bubbles, 6, 0}, Tcase{Tplot3dtype::Bubblessticks, 6, 3}, Tcase{Tplot3dtype::Bars, 0, 3}}) {
        setplot3dtype(scene, c.type);
        EXPECT_EQ(count(marker), c.markers);
        EXPECT_EQ(count(stick), c.sticks);
    }
    // The scene was plotted without lines, and changing the style must not bring them out. Lines
    // have their own switch, and three points then show two segments.
    EXPECT_EQ(count(segment), 0);
    setplot3dlines(scene, true);
    EXPECT_EQ(count(segment), 2);
}

// Segment k, counted from 0, joins points k + 1 and k + 2 and is coloured like the second of them.
// Four points give three segments, and the coincident pair in the middle still gets one.
TEST(Plot3dScene, SegmentsJoinConsecutivePointsInTheLaterColour) {
    const Tplot3dpoints p = pointsof({{0, 0, 0, 0}, {3, 4, 12, 0}, {3, 4, 12, 0}, {1, 1, 1, 0}}, false);
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, true);
    const auto segments = scene.find(T3dkind::Cylinder, 1000000);
    ASSERT_EQ(segments.size(), 3u);
    for (size_t k = 0; k < segments.size(); ++k) {
        const T3dobject& s = *segments[k];
        // The colours count from 1, so the end point of segment 0 is colors[2].
        EXPECT_EQ(scene.materials[static_cast<size_t>(s.material)].diffuse, p.colors[k + 2]);
        EXPECT_NEAR(scene.materials[static_cast<size_t>(s.material)].ambient, halfambient(p.colors[k + 2]), 0);
    }
    // 3-4-12: a length of 13 data units.
    EXPECT_NEAR(segments[0]->height, 13 / box.R, 1e-12);
    // Between coincident points: length 0 and no turn.
    EXPECT_EQ(segments[1]->height, 0);
    // Coincident points have no direction, so a rotation axis computed from them would be
    // meaningless. The object must be flagged as having none.
    EXPECT_FALSE(segments[1]->hasaxis);
}

// Each axis spans 10. A margin of 0.05 times the range at both ends makes 11, and half of that is
// R = 5.5. Scene positions are data values less the box centre, divided by R.
TEST(Plot3dScene, TicksLabelsAndTheFloor) {
    const Tplot3dpoints p = pointsof({{0, 10, -3, 0}, {10, 20, 7, 0}, {5, 12, 2, 0}}, false);
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, false);
    EXPECT_DOUBLE_EQ(box.R, 5.5);
    // The scene's Y axis points down, so data z enters with its sign turned: the floor, the lowest
    // z, has the largest Y. Data y becomes scene Z.
    const double floor = (box.cz - box.minz2) / box.R;
    // The lowest point's stick: 0.05 times the z range, over R.
    EXPECT_NEAR(scene.find(T3dkind::Cylinder, -1)[0]->height, 0.05 * 10 / box.R, 1e-12);
    // Labels stand off the box by multiples of the base size 0.04: one in front for x, one and a
    // half to the side for y and z.
    const double s4 = 0.04, ynear = (box.miny2 - box.cy) / box.R, xedge = (box.maxx2 - box.cx) / box.R,
                 xleft = (box.minx2 - box.cx) / box.R;
    // The labels of each axis, by their place: x in front of the floor, y right of it, z left of the
    // near left upright edge.
    std::vector<double> z, x, y;
    for (int axis = 0; axis < 3; ++axis)
        for (const Tplot3dlabel& l : box.labels[axis]) {
            // A label stores the index of its text in scene.objects, which stays usable when the
            // vector's storage moves.
            const T3dobject& o = scene.objects[l.object];
            ASSERT_EQ(o.kind, T3dkind::Text);
            EXPECT_FALSE(o.centred);
            if (axis == 0) {
                EXPECT_NEAR(o.position.z, ynear - s4, 1e-12);
                // Turns the scene position back into the data value at which the label stands. The
                // z case subtracts because of the downward Y axis.
                x.push_back(o.position.x * box.R + box.cx);
            } else if (axis == 1) {
                EXPECT_NEAR(o.position.x, xedge + 1.5 * s4, 1e-12);
                EXPECT_EQ(o.position.y, floor);
                y.push_back(o.position.z * box.R + box.cy);
            } else {
                EXPECT_NEAR(o.position.x, xleft - 1.5 * s4, 1e-12);
                z.push_back(box.cz - o.position.y * box.R);
            }
        }
    // Range 10 over R 5.5 asks for 10 ticks: x and z at steps of 1, y (range 11) likewise.
    EXPECT_EQ(x, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    // The values are compared exactly, not within a tolerance, so the way label positions are
    // computed must give back whole numbers after the conversion above.
    EXPECT_EQ(y, (std::vector<double>{10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    // z: floor at -3.5; -3 lies less than a step above it and is left out.
    EXPECT_EQ(z, (std::vector<double>{-2, -1, 0, 1, 2, 3, 4, 5, 6, 7}));
}

// An axis without spread is widened by a tenth of its value's magnitude each way, or by 1 when the
// value is 0, before the usual margin. For 50 that gives 45 to 55, then 44.5 to 55.5. Using the
// magnitude keeps the lower end below the upper one for -4.
TEST(Plot3dScene, FlatAxesAreWidenedAndNarrowAxesStillGetTicks) {
    struct Tcase {
        double v, lo2, hi2;
    };
    for (const Tcase& c :
         {Tcase{50, 50 - 1.1 * 5, 50 + 1.1 * 5}, Tcase{0, -1.1, 1.1}, Tcase{-4, -4 - 0.44, -4 + 0.44}}) {
        const Tplot3dpoints p = pointsof({{0, 0, c.v, 0}, {1, 1, c.v, 0}}, false);
        T3dscene scene;
        Tplot3dbox box;
        plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, false);
        EXPECT_NEAR(box.minz2, c.lo2, 1e-12);
        EXPECT_NEAR(box.maxz2, c.hi2, 1e-12);
        // If all three ranges could be zero, so could R, and every scene coordinate is divided by
        // it.
        EXPECT_TRUE(std::isfinite(box.R) && box.R > 0);
    }
    // These results fit six ticks per R of range, with a least of 1: 6 * 2 = 12, 6 * 0.1 = 0.6
    // raised to 1, and 6 * 0.5 = 3.
    EXPECT_EQ(tickmarks(2, 1), 12);
    EXPECT_EQ(tickmarks(0.1, 1), 1);
    EXPECT_EQ(tickmarks(0.5, 1), 3);
    // An x range under a sixth of R: tickmarks gives 1, yet the axis gets its ticks.
    const Tplot3dpoints narrow = pointsof({{0, 0, 0, 0}, {0.1, 0, 10, 0}, {0.05, 5, 5, 0}}, false);
    T3dscene scene;
    Tplot3dbox box;
    plotpoints(narrow, scene, box, 100, Tplot3dtype::Bubbles, false);
    // Confirms that the data really produces the narrow case; otherwise the label check after it
    // would prove nothing. Here z spans 10 and sets R, while x spans just 0.1.
    ASSERT_EQ(tickmarks(box.maxx2 - box.minx2, box.R), 1);
    EXPECT_GE(box.labels[0].size(), 1u);
}

// What a text covers on the screen of a square view from the camera: its extent in view units
// (-1 to 1 across), as left, bottom, right, top.
std::array<double, 4> onscreen(const T3dscene& scene, const T3dobject& o, const T3dcamera& camera) {
    // Starts with left and bottom far too large and right and top far too small, so the first
    // corner replaces all four values.
    std::array<double, 4> r{1e9, 1e9, -1e9, -1e9};
    // The corners depend on the camera as well, since a facing text is turned towards the viewer.
    for (const T3dvector& c : objectcorners(scene, o, camera)) {
        const T3dvector v = viewpoint(camera, c, 1);
        r = {std::min(r[0], v.x), std::min(r[1], v.y), std::max(r[2], v.x), std::max(r[3], v.y)};
    }
    return r;
}

// Checks the opening view as projected on the screen, for boxes of many proportions: whether
// everything fits, whether the texts are large enough, and whether any two collide. Labels may be
// hidden to avoid collisions, so the test also demands that enough of them remain.
TEST(Plot3dScene, AtTheStartTheFrameIsInViewAndItsTextsFaceTheViewerReadablyApart) {
    struct Tcase {
        const char* name;
        std::vector<std::array<double, 4>> p;
        std::string x, y, z;
        long least = 1; // labels shown at least on each axis that has some (its box is not collapsed)
    };
    // The cases vary the box's proportions and the length of the numbers, because both decide how
    // close texts come to each other on the screen. The fourth value of a point is its bubble.
    const Tcase cases[] = {
        // The ranges of R's iris data: sepal length, sepal width, petal length (petal width the bubbles).
        {"iris",
         {{4.3, 2.0, 1.0, 0.1}, {7.9, 4.4, 6.9, 2.5}, {5.8, 3.0, 4.35, 1.3}},
         "Sepal length",
         "Sepal width",
         "Petal length",
         2},
        {"cube", {{0, 0, 0, 1}, {1, 1, 1, 2}}, "x", "y", "z", 2},
        {"flat", {{0, 0, 0, 1}, {10, 10, 0.1, 2}}, "east", "north", "depth"},
        {"long x", {{0, 0, 0, 1}, {100, 10, 10, 2}}, "x", "y", "z"},
        {"long y", {{0, 0, 0, 1}, {10, 100, 10, 2}}, "x", "y", "z"},
        {"tall", {{0, 0, 0, 1}, {1, 1, 10, 2}}, "x", "y", "z"},
        {"long labels",
         {{-12345.6, 0.000123, 1e6, 1}, {-12000.1, 0.000987, 3e6, 2}},
         "A rather long column name",
         "Another long column name",
         "Yet another long name",
         0}, // x and y collapse beside z
        // Values near -1.23e8, spread as widely as iris's, and spread by a tenth of themselves.
        {"large values",
         {{-123456789.3, -123456791.6, -123456788.1, 0.1}, {-123456785.7, -123456789.2, -123456782.2, 2.5}},
         "x",
         "y",
         "z",
         2},
        {"large, spread 1e4",
         {{-123456789.3, -123451791.6, -123446788.1, 0.1}, {-123446785.7, -123456789.2, -123456782.2, 2.5}},
         "x",
         "y",
         "z",
         2},
        {"large spread", {{-1.23e8, -1.3e8, -1.1e8, 0.1}, {-1.1e8, -1.2e8, -1.0e8, 2.5}}, "x", "y", "z", 2},
    };
    // Distance is 11 minus the zoom, so a zoom of 7 puts the camera at 4 and a larger zoom moves
    // it nearer.
    const T3dcamera start = orbitcamera(plot3dazimuth, plot3delevation, 11 - plot3dzoom, false);
    for (const Tcase& c : cases) {
        Tplot3dpoints p = pointsof(c.p, true);
        // plotpoints makes the title texts, so the titles must be set before the call.
        p.xtitle = c.x;
        p.ytitle = c.y;
        p.ztitle = c.z;
        T3dscene scene;
        Tplot3dbox box;
        plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, false);
        // The box, its ticks, labels, titles and the points lie in a square view (the window's is a
        // little wider), with a margin.
        EXPECT_LE(viewreach(scene, start, 1), 0.95) << c.name;
        // The lower bound matters: a scene shrunk to almost nothing would pass the check of its
        // reach but could not be read.
        EXPECT_GT(scene.scale, 0.5) << c.name;
        std::vector<std::pair<std::string, std::array<double, 4>>> texts;
        for (const T3dobject& o : scene.objects) {
            if (o.kind != T3dkind::Text)
                continue;
            // Hidden texts have to face the viewer too, so this is checked before they are
            // skipped.
            EXPECT_TRUE(o.facing) << c.name << " " << o.text;
            if (!o.visible)
                continue;
            // The view runs from -1 to 1, a height of 2, so half the extent is the share of the
            // view's height. Of 430 pixels, 0.022 is about 9.5.
            const auto r = onscreen(scene, o, start);
            // Upright and at least 2.2 % of the view high (9 pixels of the window's 430).
            EXPECT_GE((r[3] - r[1]) / 2, 0.022) << c.name << " " << o.text;
            texts.emplace_back(o.text, r);
        }
        // Every axis that has tick labels shows some.
        for (int axis = 0; axis < 3; ++axis) {
            const auto shown = std::count_if(box.labels[axis].begin(), box.labels[axis].end(),
                                             [&](const Tplot3dlabel& l) { return scene.objects[l.object].visible; });
            // An axis with fewer labels than the case asks for needs to show just those it has,
            // and one without labels needs none.
            EXPECT_GE(shown, std::min<long>(c.least, static_cast<long>(box.labels[axis].size())))
                << c.name << " axis " << axis;
        }
        // And the three titles.
        EXPECT_EQ(std::count_if(scene.objects.begin(), scene.objects.end(),
                                [](const T3dobject& o) { return o.kind == T3dkind::Text && o.visible && o.centred; }),
                  3)
            << c.name;
        // No two texts overlap on the screen.
        for (size_t i = 0; i < texts.size(); ++i)
            for (size_t j = i + 1; j < texts.size(); ++j) {
                const auto& a = texts[i].second;
                const auto& b = texts[j].second;
                // Two rectangles are apart as soon as one lies wholly to the side of, above or
                // below the other. Touching edges count as apart.
                const bool apart = a[2] <= b[0] || b[2] <= a[0] || a[3] <= b[1] || b[3] <= a[1];
                EXPECT_TRUE(apart) << c.name << ": " << texts[i].first << " / " << texts[j].first;
            }
    }
}

// Values near -1.23e8: every axis gets tick labels (a spread of a few units is too narrow for the
// usual ticks, which would all lie far outside it), and neighbouring labels differ (five digits
// read -1.2345E8 for every tick 1000 apart), each reading its tick's value.
TEST(Plot3dScene, TickLabelsOfLargeValuesReadApart) {
    const std::vector<std::array<double, 4>> cases[] = {
        {{-123456789.3, -123456791.6, -123456788.1, 0.1}, {-123456785.7, -123456789.2, -123456782.2, 2.5}},
        {{-123456789.3, -123451791.6, -123446788.1, 0.1}, {-123446785.7, -123456789.2, -123456782.2, 2.5}},
    };
    for (const auto& c : cases) {
        Tplot3dpoints p = pointsof(c, false);
        T3dscene scene;
        Tplot3dbox box;
        plotpoints(p, scene, box, 100, Tplot3dtype::Bubbles, false);
        for (int axis = 0; axis < 3; ++axis) {
            const auto& labels = box.labels[axis];
            // Stops the test on fewer than two labels, because the step below is taken from the
            // first two.
            ASSERT_GE(labels.size(), 2u) << c[0][0] << " axis " << axis;
            std::vector<double> values;
            for (size_t i = 0; i < labels.size(); ++i) {
                const std::string& text = scene.objects[labels[i].object].text;
                values.push_back(std::stod(text));
                if (i > 0)
                    EXPECT_NE(text, scene.objects[labels[i - 1].object].text) << axis;
            }
            // The labels are read back as numbers and must advance evenly. The text may round by a
            // little: with ticks 1000 apart, a gap may differ from the first one by at most 20.
            const double step = values[1] - values[0];
            EXPECT_GT(step, 0);
            for (size_t i = 2; i < values.size(); ++i)
                EXPECT_NEAR(values[i] - values[i - 1], step, step / 50) << axis;
        }
    }
}

// Halves go to the even neighbour, so 2.5 and 3.5 give "2" and "4". A value of -0.5 must read "0",
// without a minus sign.
TEST(Plot3dLabels, RoundHalvesToEven) {
    for (const auto& [v, text] :
         std::vector<std::pair<double, QString>>{{2.5, "2"}, {3.5, "4"}, {-0.5, "0"}, {119.6, "120"}, {-20, "-20"}})
        EXPECT_EQ(Tview3dForm::roundedlabel(v), text) << v;
}

// Surfaces.

Tmyarray blockof(const std::vector<std::vector<double>>& rows) {
    Tmyarray a;
    a.numrows = static_cast<int>(rows.size());
    a.numcolumns = static_cast<int>(rows[0].size());
    a.arr.assign(rows.size() + 1, TarrayD(rows[0].size() + 1, 0));
    for (size_t i = 0; i < rows.size(); ++i)
        for (size_t j = 0; j < rows[i].size(); ++j)
            a.arr[i + 1][j + 1] = std::isnan(rows[i][j]) ? MISSING : rows[i][j];
    return a;
}

// The smallest block that can be drawn gives one cell. Heights run over the values 1 to 4, so
// vertex 0 has colour position 0 and vertex 2, holding 4, has position 1.
TEST(SurfaceMesh, TwoByTwoIsOneQuad) {
    Tsurfacescene s;
    buildsurfacescene(s, true);
    GenerateMesh(blockof({{1, 2}, {3, 4}}), s);
    const T3dmesh& m = s.scene.meshes[0];
    ASSERT_EQ(m.vertices.size(), 4u);
    // Two triangles, 1-2-3 and 3-0-1, share the diagonal between vertices 1 and 3. Both go round
    // the cell in the same direction.
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{1, 2, 3, 3, 0, 1}));
    // (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1); highest value at the top (Y = -10), red.
    EXPECT_DOUBLE_EQ(m.vertices[0].y, 10);
    EXPECT_DOUBLE_EQ(m.vertices[2].y, -10);
    EXPECT_DOUBLE_EQ(m.v[2], 1);
    EXPECT_DOUBLE_EQ(m.v[0], 0);
    EXPECT_DOUBLE_EQ(m.vertices[1].x - m.vertices[0].x, 20);
    EXPECT_DOUBLE_EQ(m.vertices[3].z - m.vertices[0].z, 20);
}

// The cell size is 40 divided by the larger of the two counts. For 10 rows and 20 columns it is 2,
// giving scales of 10 * 2 = 20 along x, where the rows run, and 20 * 2 = 40 along z.
TEST(SurfaceMesh, CellSizeAndScalesFollowTheLongerSide) {
    struct Tcase {
        int rows, cols;
        double cell, xscale, zscale;
    };
    for (const Tcase& c : {Tcase{10, 20, 2, 20, 40}, Tcase{20, 10, 2, 40, 20}, Tcase{5, 5, 8, 40, 40}}) {
        std::vector<std::vector<double>> r(static_cast<size_t>(c.rows),
                                           std::vector<double>(static_cast<size_t>(c.cols)));
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j)
                r[static_cast<size_t>(i)][static_cast<size_t>(j)] = i * j;
        Tsurfacescene s;
        buildsurfacescene(s, true);
        GenerateMesh(blockof(r), s);
        const T3dmesh& m = s.scene.meshes[0];
        // Neighbouring cells do not share vertices. A block of 10 by 20 has 9 * 19 = 171 cells,
        // hence 684 vertices and 1026 indices.
        EXPECT_EQ(m.vertices.size(), static_cast<size_t>(4 * (c.rows - 1) * (c.cols - 1)));
        EXPECT_EQ(m.indices.size(), static_cast<size_t>(6 * (c.rows - 1) * (c.cols - 1)));
        EXPECT_DOUBLE_EQ(m.vertices[1].x - m.vertices[0].x, c.cell);
        const T3dobject& mesh = s.scene.objects[static_cast<size_t>(s.meshobject)];
        EXPECT_DOUBLE_EQ(mesh.scale.x, c.xscale);
        EXPECT_DOUBLE_EQ(mesh.scale.y, 19);
        EXPECT_DOUBLE_EQ(mesh.scale.z, c.zscale);
    }
}

// A cell is drawn when its four corners are present. Without the centre of a 3 by 3 block none of
// the four cells remains; without a corner three do, with 12 vertices. The same scene is filled
// three times, so each call must replace the mesh before it.
TEST(SurfaceMesh, MissingCellsLeaveHolesAndAZeroRangeLiesFlatInTheMiddle) {
    Tsurfacescene s;
    buildsurfacescene(s, true);
    GenerateMesh(blockof({{0, 1, 2}, {1, nan, 3}, {2, 3, 100}}), s);
    const T3dmesh& m = s.scene.meshes[0];
    EXPECT_EQ(m.vertices.size(), 0u); // every cell touches the missing centre
    GenerateMesh(blockof({{0, 1, 2}, {1, 2, 3}, {nan, 3, 4}}), s);
    EXPECT_EQ(s.scene.meshes[0].vertices.size(), 12u);
    for (const T3dvector& p : s.scene.meshes[0].vertices)
        EXPECT_TRUE(p.y >= -10 && p.y <= 10);
    // With equal values the position within the range would be 0 / 0. It is set to 0.5 instead,
    // which is height 0, halfway between 10 and -10.
    GenerateMesh(blockof({{5, 5}, {5, 5}}), s);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(s.scene.meshes[0].vertices[k].y, 0);
        EXPECT_EQ(s.scene.meshes[0].v[k], 0.5);
    }
}

// Cyan lies at 1/3 and yellow at 2/3, with one channel changing between neighbouring colours. At
// 0.9 green has fallen to (1 - 0.9) * 3 * 255 = 76.5, cut to 76, which is 0x4C.
TEST(SurfaceMesh, ColourMapRunsBlueCyanYellowRed) {
    struct Tcase {
        double t;
        uint32_t colour;
    };
    for (const Tcase& c : {Tcase{0, 0xFF0000FF}, Tcase{1.0 / 6, 0xFF007FFF}, Tcase{0.5, 0xFF7FFF7F},
                           Tcase{0.9, 0xFFFF4C00}, Tcase{359.0 / 360, 0xFFFF0200}})
        EXPECT_EQ(color_map(c.t), c.colour) << c.t;
    const auto texture = colormaptexture();
    ASSERT_EQ(texture->pixels.size(), 360u);
    // Pixel k holds the colour for k / 360, so pixel 180 is the middle and the last pixel, 359, is
    // the last case above.
    EXPECT_EQ(texture->pixels[180], color_map(0.5));
}

// Each row holds x, y, z triples, one per point along the row. The colours run the other way from
// the height field: here the top has position 0, blue, and the bottom position 1, red.
TEST(SurfaceMesh, ParametricSphereIsBlueOnTopAndRedBelowAndExtraColumnsAreIgnored) {
    std::vector<std::vector<double>> r;
    for (int i = 0; i <= 8; ++i) {
        r.emplace_back();
        const double th = M_PI * i / 8;
        for (int j = 0; j <= 8; ++j) {
            // The angle reaches the full turn at j = 8, so the last point of a row repeats the
            // first and the sphere closes.
            const double ph = 2 * M_PI * j / 8;
            r.back().insert(r.back().end(),
                            {2 * std::sin(th) * std::cos(ph), 2 * std::sin(th) * std::sin(ph), 2 * std::cos(th)});
        }
    }
    Tsurfacescene s;
    buildsurfacescene(s, false);
    ASSERT_TRUE(generateMesh(blockof(r), s));
    const T3dmesh& m = s.scene.meshes[0];
    const auto top = std::min_element(m.vertices.begin(), m.vertices.end(),
                                      [](const T3dvector& a, const T3dvector& b) { return a.y < b.y; });
    const auto bottom = std::max_element(m.vertices.begin(), m.vertices.end(),
                                         [](const T3dvector& a, const T3dvector& b) { return a.y < b.y; });
    // A data z of 2 becomes Y = -2 because the scene's Y points down, so the topmost vertex is the
    // one with the smallest y.
    EXPECT_NEAR(top->y, -2, 1e-12);
    EXPECT_NEAR(m.v[static_cast<size_t>(top - m.vertices.begin())], 0, 1e-12);
    EXPECT_NEAR(m.v[static_cast<size_t>(bottom - m.vertices.begin())], 1, 1e-12);
    EXPECT_EQ(color_map(0), 0xFF0000FFu);
    const T3dobject& mesh = s.scene.objects[static_cast<size_t>(s.meshobject)];
    EXPECT_NEAR(mesh.scale.y, 1, 1e-12);
    // Seven and eight columns are read as six.
    const std::vector<std::vector<double>> six = {{0, 0, 0, 1, 0, 1}, {0, 1, 2, 1, 1, 0}};
    generateMesh(blockof(six), s);
    // Copied, not referenced, because the next generateMesh replaces the vertices it is compared
    // with.
    const std::vector<T3dvector> expected = s.scene.meshes[0].vertices;
    // One or two further columns do not complete another triple, so two points per row remain and
    // the 99s must not reach the mesh.
    for (int extra : {1, 2}) {
        auto wide = six;
        for (auto& row : wide)
            row.insert(row.end(), static_cast<size_t>(extra), 99.0);
        ASSERT_TRUE(generateMesh(blockof(wide), s));
        ASSERT_EQ(s.scene.meshes[0].vertices.size(), expected.size());
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_EQ(s.scene.meshes[0].vertices[k].y, expected[k].y);
    }
    // Five columns hold one whole point per row, and a cell needs two.
    EXPECT_FALSE(generateMesh(blockof({{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}), s));
}

// Projects both kinds of surface from their windows' opening cameras. A limit of 0.95 leaves a
// twentieth of the half view free at the edges.
TEST(SurfaceMesh, AtTheStartTheSurfaceAndItsWallsAreInView) {
    // The height field from a distance of 80 at elevation 45; the walls enclose it whatever its shape.
    for (const auto& r : std::vector<std::vector<std::vector<double>>>{
             {{1, 2}, {3, 4}},
             std::vector<std::vector<double>>(20, std::vector<double>(3, 1.5)),
             std::vector<std::vector<double>>(3, std::vector<double>(20, 1.5))}) {
        Tsurfacescene s;
        buildsurfacescene(s, true);
        GenerateMesh(blockof(r), s);
        EXPECT_LE(viewreach(s.scene, orbitcamera(0, 45, 80, true), 1), 0.95) << r.size() << " rows";
    }
    // The parametric surface, longest extent 1, from a distance of 1.7 at elevation 30.
    struct Tcase {
        const char* name;
        std::function<std::array<double, 3>(double u, double v)> at; // u, v from 0 to 1
    };
    // Differently shaped surfaces are tried because the longest extent alone is brought to 1: a
    // flat plate, an upright one, a thin rod and a full sphere reach into different parts of the
    // view.
    const Tcase shapes[] = {
        {"sphere",
         [](double u, double v) {
             return std::array<double, 3>{std::sin(M_PI * u) * std::cos(2 * M_PI * v),
                                          std::sin(M_PI * u) * std::sin(2 * M_PI * v), std::cos(M_PI * u)};
         }},
        {"square plate",
         [](double u, double v) {
             return std::array<double, 3>{u, v, 0.01 * u * v};
         }},
        {"upright plate",
         [](double u, double v) {
             return std::array<double, 3>{u, 0.01 * u * v, v};
         }},
        {"cube corner",
         [](double u, double v) {
             return std::array<double, 3>{u, v, u * v};
         }},
        {"rod",
         [](double u, double v) {
             return std::array<double, 3>{u, 0.05 * std::cos(6 * v), 0.05 * v};
         }},
    };
    for (const Tcase& c : shapes) {
        std::vector<std::vector<double>> rows;
        for (int i = 0; i <= 8; ++i) {
            rows.emplace_back();
            for (int j = 0; j <= 8; ++j) {
                const auto q = c.at(i / 8.0, j / 8.0);
                rows.back().insert(rows.back().end(), q.begin(), q.end());
            }
        }
        Tsurfacescene s;
        buildsurfacescene(s, false);
        ASSERT_TRUE(generateMesh(blockof(rows), s)) << c.name;
        EXPECT_LE(viewreach(s.scene, orbitcamera(0, 30, 1.7, true), 1), 0.95) << c.name;
    }
}

// Follows one window through its controls and then through a second execute, which must undo the
// style and exaggeration chosen before.
TEST_F(Plot3dTest, SurfaceWindowStartsColouredAndStylesAndExaggerationChangeTheScene) {
    rows({{1, 2, 3}, {2, 3, 4}, {0, 5, 1}});
    auto w = open<TsurfaceForm>("TsurfaceForm");
    ASSERT_TRUE(w);
    // Refers to an element of the object list and is used until the second execute. After that the
    // mesh is looked up by index again, since a rebuild may move the objects.
    const T3dobject& mesh = w->surface.scene.objects[static_cast<size_t>(w->surface.meshobject)];
    EXPECT_EQ(w->ComboBox1->currentText(), "Colored+lighted");
    EXPECT_EQ(mesh.material, w->surface.texturematerial);
    w->ComboBox1->setCurrentIndex(1);
    // Choices 1 and 2 use the same material and differ in its texture, so choice 1 must leave it
    // without one and choice 2 must attach it.
    EXPECT_EQ(mesh.material, w->surface.lightmaterial);
    EXPECT_FALSE(w->surface.scene.materials[static_cast<size_t>(w->surface.lightmaterial)].texture);
    w->ComboBox1->setCurrentIndex(2);
    EXPECT_EQ(w->surface.scene.materials[static_cast<size_t>(w->surface.lightmaterial)].texture, w->surface.BMP);
    Tview3dForm::settrackvalue(w->exaTrack, 4);
    EXPECT_EQ(w->exaLabel->text(), "4");
    // Exaggeration 4 makes the mesh 19 * 4 = 76 high and the two walls 20 * 4 = 80. The floor then
    // moves to half the wall height, 40, which is downwards in this scene.
    EXPECT_DOUBLE_EQ(mesh.scale.y, 76);
    const auto& objects = w->surface.scene.objects;
    EXPECT_DOUBLE_EQ(objects[static_cast<size_t>(w->surface.grids[0])].scale.y, 80);
    EXPECT_DOUBLE_EQ(objects[static_cast<size_t>(w->surface.grids[1])].scale.y, 80);
    EXPECT_DOUBLE_EQ(objects[static_cast<size_t>(w->surface.grids[2])].position.y, 40);
    // Major lines: every 1 on the back wall, every 4 on the side wall and the floor.
    for (const auto& [k, marks] : {std::pair{0, 1.0}, std::pair{1, 4.0}, std::pair{2, 4.0}})
        EXPECT_EQ(objects[static_cast<size_t>(w->surface.grids[k])].marks, marks);
    // A new execute builds the mesh at height 19 again and shows the colour map.
    form->openmenutarget("TsurfaceForm");
    EXPECT_DOUBLE_EQ(objects[static_cast<size_t>(w->surface.meshobject)].scale.y, 19);
    EXPECT_EQ(objects[static_cast<size_t>(w->surface.meshobject)].material, w->surface.texturematerial);
    // The camera: distance 80 on the surface window's orbit, defined straight from above.
    Tview3dForm::settrackvalue(w->eleTrack, 90);
    const T3dcamera& c = w->surface.scene.camera;
    EXPECT_NEAR(std::hypot(c.position.x, c.position.y, c.position.z), 80, 1e-9);
    EXPECT_NEAR(c.position.y, -80, 1e-9);
    // Straight above, the viewing direction is parallel to the vertical, and an up vector derived
    // from the two could collapse to zero or become undefined. It must stay finite and about one
    // long.
    EXPECT_TRUE(std::isfinite(c.up.x) && std::hypot(c.up.x, c.up.y, c.up.z) > 0.99);
}

// Too few rows or columns must give the message of the window asked for and leave no surface
// window showing.
TEST_F(Plot3dTest, SurfaceWindowsRefuseBlocksTheyCannotDraw) {
    struct Tcase {
        const char* target;
        std::vector<std::vector<double>> block;
        QString message;
    };
    const Tcase cases[] = {
        {"TsurfaceForm", {{1, 2, 3}}, "Need at least 2 rows and 2 columns"},
        {"TsurfaceForm", {{1}, {2}}, "Need at least 2 rows and 2 columns"},
        {"TparamsurfaceForm", {{1, 2, 3, 4, 5}, {1, 2, 3, 4, 5}}, "Need at least 2 rows and 6 columns"},
        {"TparamsurfaceForm", {{1, 2}, {3, 4}}, "Need at least 2 rows and 6 columns"},
    };
    for (const Tcase& c : cases) {
        rows(c.block);
        dialogs.clear();
        form->openmenutarget(c.target);
        EXPECT_EQ(dialogs.last(), c.message) << c.target;
        // The check covers both surface windows through their common base class. A form may exist
        // as long as it is not visible.
        for (QWidget* f : openforms())
            EXPECT_FALSE(f->isVisible() && qobject_cast<TsurfacebaseForm*>(f)) << c.target;
    }
}

TEST_F(Plot3dTest, PlotWindowCameraAndLightFollowTheControls) {
    rows({{1, 2, 3}, {2, 3, 4}, {0, 5, 1}});
    auto w = open<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->eLabel->text(), "20");
    EXPECT_EQ(w->zoomLabel->text(), "7");
    EXPECT_EQ(w->lightelLabel->text(), "120");
    EXPECT_EQ(w->sizeLabel->text(), "100");
    // Zoom 7: distance 4, on the negative Z side at azimuth -90.
    const T3dcamera& c = w->scene.camera;
    EXPECT_NEAR(std::hypot(c.position.x, c.position.y, c.position.z), 4, 1e-12);
    EXPECT_LT(c.position.z, 0);
    Tview3dForm::settrackvalue(w->zoomTrack, 2.5);
    EXPECT_EQ(w->zoomLabel->text(), "2.5");
    // The distance is 11 - 2.5 = 8.5. c refers to the scene's own camera, so it shows the new
    // position without being fetched again.
    EXPECT_NEAR(std::hypot(c.position.x, c.position.y, c.position.z), 8.5, 1e-12);
    // The light's angle about x is the control's value plus 90: 120 gives 210, and 30 gives 120
    // further down.
    EXPECT_DOUBLE_EQ(w->scene.lightx, 210);
    EXPECT_DOUBLE_EQ(w->scene.lighty, 180);
    Tview3dForm::settrackvalue(w->lightelTrack, 30);
    EXPECT_DOUBLE_EQ(w->scene.lightx, 120);
    // Marker sizes follow the size control.
    Tview3dForm::settrackvalue(w->sizeTrack, 250);
    // The data has no bubble column, so the base size 0.04 is scaled by 250 percent to 0.1. If the
    // sphere is not found, 0 is compared and the test fails instead of reading an empty list.
    EXPECT_NEAR(w->scene.find(T3dkind::Sphere, 1).empty() ? 0 : w->scene.find(T3dkind::Sphere, 1)[0]->width, 0.1,
                1e-12);
}

// Drawing one model per solid would need thousands of them for 2000 points. Solids of the same
// kind and colour are instances of one model instead, so the number of models must not grow with
// the number of points.
TEST_F(Plot3dTest, SolidsOfOneKindAreDrawnTogether) {
    std::vector<std::vector<double>> many;
    for (int i = 0; i < 2000; ++i)
        many.push_back({double(i % 37), double(i % 41), double(i)});
    rows(many);
    auto w = open<Tplot3dForm>("Tplot3dForm");
    ASSERT_TRUE(w);
    // The counts below come from the viewport, so the test stops here if it could not be set up.
    ASSERT_TRUE(w->Viewport3D1->ready());
    // Adds the sticks, and the next line the segments: 2000 spheres, 2000 sticks and 1999 segments
    // besides the frame.
    w->typeComboBox->setCurrentIndex(1);
    w->linesCheck->setChecked(true);
    const long texts = std::count_if(w->scene.objects.begin(), w->scene.objects.end(),
                                     [](const T3dobject& o) { return o.kind == T3dkind::Text; });
    const long shown = std::count_if(w->scene.objects.begin(), w->scene.objects.end(),
                                     [](const T3dobject& o) { return o.kind != T3dkind::Text && o.visible; });
    // The rows are black, like the frame: one model of spheres and one of cylinders (sticks,
    // segments and the frame), besides one per text.
    EXPECT_EQ(w->Viewport3D1->modelcount(), texts + 2);
    // Instances must match the visible solids exactly, so grouping neither loses an object nor
    // draws a hidden one.
    EXPECT_EQ(w->Viewport3D1->instancecount(), shown);
}

} // namespace

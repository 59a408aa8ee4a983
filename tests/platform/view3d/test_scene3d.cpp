// The 3D scene model: camera orbits, the light's direction, rods between two points and how a mesh
// is stretched onto its object.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/view3d/scene3d.h"

namespace {

double dot3(const T3dvector& a, const T3dvector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double norm3(const T3dvector& a) { return std::sqrt(dot3(a, a)); }

TEST(Scene3dCamera, OrbitsFollowTheirFormulas) {
    struct Tcase {
        double a, e, d;
        bool mirrored;
        T3dvector expected;
    };
    const double c20 = std::cos(20 * M_PI / 180), s20 = std::sin(20 * M_PI / 180);
    const Tcase cases[] = {
        // The plot window's default (azimuth -90): on the negative Z side, above the target.
        {-90, 20, 4, false, {0, -4 * s20, -4 * c20}},
        {0, 0, 10, false, {-10, 0, 0}},
        {90, 0, 2, false, {0, 0, 2}},
        // The surface windows' orbit turns the other way round.
        {0, 45, 80, true, {80 * std::cos(M_PI / 4), -80 * std::sin(M_PI / 4), 0}},
        {90, 0, 1.7, true, {0, 0, -1.7}},
    };
    for (const Tcase& c : cases) {
        const T3dcamera cam = orbitcamera(c.a, c.e, c.d, c.mirrored);
        EXPECT_NEAR(cam.position.x, c.expected.x, 1e-12) << c.a << " " << c.e;
        EXPECT_NEAR(cam.position.y, c.expected.y, 1e-12) << c.a << " " << c.e;
        EXPECT_NEAR(cam.position.z, c.expected.z, 1e-12) << c.a << " " << c.e;
        EXPECT_EQ(norm3(cam.target), 0);
    }
}

TEST(Scene3dCamera, UpStaysDefinedAndSquareToTheLineOfSightAtEveryElevation) {
    for (bool mirrored : {false, true})
        for (double a : {-180.0, -90.0, -33.0, 0.0, 120.0})
            for (double e : {-90.0, -45.0, 0.0, 20.0, 89.0, 90.0}) {
                const T3dcamera cam = orbitcamera(a, e, 5, mirrored);
                ASSERT_TRUE(std::isfinite(cam.up.x) && std::isfinite(cam.up.y) && std::isfinite(cam.up.z));
                EXPECT_NEAR(norm3(cam.up), 1, 1e-12);
                EXPECT_NEAR(dot3(cam.up, cam.position), 0, 1e-9) << a << " " << e;
                // Up on screen never points down into the scene (Y grows downwards).
                EXPECT_LE(cam.up.y, 1e-12);
            }
    // Straight from above, up on screen is the horizontal direction towards the target's far side.
    const T3dcamera top = orbitcamera(-90, 90, 5, false);
    EXPECT_NEAR(top.up.z, 1, 1e-12);
}

TEST(Scene3dLight, DefaultsFallOnTheFacesTheDefaultViewerSees) {
    // The plot window: turned 180 about Y and light elevation 120 + 90 about X.
    const T3dvector plot = lightdirection(210, 180);
    const T3dcamera cam = orbitcamera(-90, 20, 4, false);
    const T3dvector sight{-cam.position.x, -cam.position.y, -cam.position.z};
    EXPECT_GT(dot3(plot, sight), 0);
    EXPECT_NEAR(plot.y, 0.5, 1e-12); // 30 degrees downwards
    EXPECT_NEAR(plot.z, std::sqrt(0.75), 1e-12);
    // The surface window: 30 about X, from its default camera's side.
    const T3dvector surface = lightdirection(30, 0);
    EXPECT_GT(surface.y, 0);
    // Light elevation tilts about the scene's X axis: 0 lights from below, 180 from straight above.
    struct Tcase {
        double ax;
        T3dvector expected;
    };
    for (const Tcase& c : {Tcase{90, {0, -1, 0}}, Tcase{180, {0, 0, 1}}, Tcase{270, {0, 1, 0}}}) {
        const T3dvector d = lightdirection(c.ax, 180);
        EXPECT_NEAR(d.x, c.expected.x, 1e-12);
        EXPECT_NEAR(d.y, c.expected.y, 1e-12);
        EXPECT_NEAR(d.z, c.expected.z, 1e-12);
    }
}

TEST(Scene3dRod, JoinsItsEndsAndCoincidentEndsGetNoTurn) {
    const T3dvector a{0.1, -0.2, 0.3}, b{-0.4, 0.5, 0.9};
    T3dscene scene;
    const T3dobject& rod = scene.addrod(7, a, b, 0.008, -1);
    ASSERT_TRUE(rod.hasaxis);
    for (int sign : {-1, 1}) {
        const T3dvector end{rod.position.x + sign * rod.height / 2 * rod.axis.x,
                            rod.position.y + sign * rod.height / 2 * rod.axis.y,
                            rod.position.z + sign * rod.height / 2 * rod.axis.z};
        const T3dvector& expected = sign < 0 ? a : b;
        EXPECT_NEAR(end.x, expected.x, 1e-12);
        EXPECT_NEAR(end.y, expected.y, 1e-12);
        EXPECT_NEAR(end.z, expected.z, 1e-12);
    }
    EXPECT_EQ(rod.width, 0.008);
    EXPECT_EQ(rod.depth, 0.008);
    const T3dobject& zero = scene.addrod(8, a, a, 0.008, -1);
    EXPECT_FALSE(zero.hasaxis);
    EXPECT_EQ(zero.height, 0);
    EXPECT_TRUE(std::isfinite(zero.axis.x) && std::isfinite(zero.axis.y) && std::isfinite(zero.axis.z));
    EXPECT_EQ(scene.find(T3dkind::Cylinder, 8).size(), 1u);
}

TEST(Scene3dMesh, DataBoxIsStretchedOntoTheObjectAndFlatExtentsStayInTheMiddle) {
    T3dobject o;
    o.kind = T3dkind::Mesh;
    o.scale = {40, 19, 20};
    const T3dvector lo{-5, 2, 0}, hi{5, 2, 10}; // no extent in Y
    const T3dvector p = meshpoint(o, lo, hi, {5, 2, 0});
    EXPECT_DOUBLE_EQ(p.x, 20);
    EXPECT_DOUBLE_EQ(p.y, 0);
    EXPECT_DOUBLE_EQ(p.z, -10);
    const T3dvector q = meshpoint(o, lo, hi, {-2.5, 2, 7.5});
    EXPECT_DOUBLE_EQ(q.x, -10);
    EXPECT_DOUBLE_EQ(q.z, 5);
}

TEST(Scene3dMesh, FaceNormalsAreUnitAndSquareToTheirFaces) {
    T3dmesh m;
    m.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, {0, 1, 1}};
    m.indices = {1, 2, 3, 3, 0, 1, 4, 5, 6};
    m.calcfacenormals();
    ASSERT_EQ(m.normals.size(), m.vertices.size());
    for (int k : {0, 1, 2, 3})
        EXPECT_NEAR(std::abs(m.normals[static_cast<size_t>(k)].y), 1, 1e-12);
    for (int k : {4, 5, 6})
        EXPECT_NEAR(std::abs(m.normals[static_cast<size_t>(k)].x), 1, 1e-12);
}

TEST(Scene3dMaterial, HalfAmbientHalvesEachColourByteAndClearsAlpha) {
    EXPECT_EQ(halfambient(0xFFFF8001u), 0x007F4000u);
    EXPECT_EQ(halfambient(0xFF000000u), 0u);
}

TEST(Scene3dView, PointsLandWhereTheCameraSeesThemAndFacingTextsTurnToIt) {
    // From (0, 0, -4) along +Z, up on the screen the scene's -Y: a unit to the right or up at the
    // target's distance is 1 / (4 tan 22.5 degrees) of the half view.
    const T3dcamera cam = orbitcamera(-90, 0, 4, false);
    const double u = 1 / (4 * std::tan(22.5 * M_PI / 180));
    struct Tcase {
        T3dvector p;
        double aspect, x, y, z;
    };
    for (const Tcase& c : {Tcase{{0, 0, 0}, 1, 0, 0, 4}, Tcase{{1, 0, 0}, 1, u, 0, 4}, Tcase{{0, -1, 0}, 1, 0, u, 4},
                           Tcase{{1, 0, 0}, 2, u / 2, 0, 4}, Tcase{{2, 0, 4}, 1, 2 * u / 2, 0, 8}}) {
        const T3dvector v = viewpoint(cam, c.p, c.aspect);
        EXPECT_NEAR(v.x, c.x, 1e-12);
        EXPECT_NEAR(v.y, c.y, 1e-12);
        EXPECT_NEAR(v.z, c.z, 1e-12);
    }
    T3dscene scene;
    // A facing text 1 wide and 0.2 high, its left edge at the origin: square to the line of sight.
    T3dobject& text = scene.add(T3dkind::Text, 0, {0, 0, 0}, -1);
    text.facing = true;
    text.across = 0.5;
    text.width = 10;
    text.height = 2;
    text.scale = {0.1, 0.1, 0.1};
    // Seen from anywhere, its corners lie at the same distance and span it on the screen.
    for (const T3dcamera& c : {cam, orbitcamera(30, 50, 4, false)}) {
        double lo = 1e9, hi = -1e9, top = -1e9;
        for (const T3dvector& p : objectcorners(scene, text, c)) {
            const T3dvector v = viewpoint(c, p, 1);
            EXPECT_NEAR(v.z, 4, 1e-12);
            lo = std::min(lo, v.x);
            hi = std::max(hi, v.x);
            top = std::max(top, v.y);
        }
        EXPECT_NEAR(lo, 0, 1e-12);
        EXPECT_NEAR(hi, u, 1e-12);
        EXPECT_NEAR(top, 0.1 * u, 1e-12);
    }
    // A cube turned 45 degrees about Y reaches sqrt(2) / 2 of its width sideways; the scene's scale
    // draws everything nearer the origin.
    T3dobject& cube = scene.add(T3dkind::Cube, 1, {0, 0, 0}, -1);
    cube.angles = {0, 45, 0};
    double wide = 0;
    for (const T3dvector& p : objectcorners(scene, cube, cam))
        wide = std::max(wide, p.x);
    EXPECT_NEAR(wide, std::sqrt(0.5), 1e-12);
    scene.scale = 0.5;
    wide = 0;
    for (const T3dvector& p : objectcorners(scene, cube, cam))
        wide = std::max(wide, p.x);
    EXPECT_NEAR(wide, 0.5 * std::sqrt(0.5), 1e-12);
}

TEST(Scene3dView, FittingShrinksOnlyWhatReachesOutOfView) {
    const T3dcamera cam = orbitcamera(-90, 20, 4, false);
    for (double size : {0.5, 4.0}) {
        T3dscene scene;
        T3dobject& cube = scene.add(T3dkind::Cube, 1, {0, 0, 0}, -1);
        cube.width = cube.height = cube.depth = size;
        scene.add(T3dkind::Sphere, 2, {0, 0, 0}, -1).visible = false; // an invisible one never counts
        scene.objects.back().width = 100;
        fitscene(scene, cam, 1, 0.9);
        EXPECT_LE(viewreach(scene, cam, 1), 0.9) << size;
        if (size < 1) {
            EXPECT_EQ(scene.scale, 1);
        } else {
            EXPECT_LT(scene.scale, 1);
            // The largest such scale, to a thousandth.
            scene.scale += 0.002;
            EXPECT_GT(viewreach(scene, cam, 1), 0.9);
        }
    }
    // A corner behind the camera reaches out of every view.
    T3dscene around;
    T3dobject& big = around.add(T3dkind::Cube, 1, {0, 0, 0}, -1);
    big.width = big.height = big.depth = 20;
    EXPECT_TRUE(std::isinf(viewreach(around, cam, 1)));
}

} // namespace

TEST(Scene3dGrid, LinesEveryStepWithMajorLinesAtMultiplesOfTheMarks) {
    struct Case {
        double frequency, marks;
        int lines;                  // in each direction
        std::vector<double> majors; // plane coordinates of the major lines (before stretching)
    };
    for (const Case& c : {Case{0.1, 1, 11, {0}}, Case{0.1, 4, 11, {0}}, Case{0.1, 0, 11, {}},
                          Case{0.125, 0.25, 9, {-0.5, -0.25, 0, 0.25, 0.5}}, Case{0.3, 1, 4, {}}}) {
        T3dobject g;
        g.kind = T3dkind::Grid;
        g.frequency = c.frequency;
        g.marks = c.marks;
        g.scale = {40, 20, 40};
        const std::vector<T3dgridline> lines = gridlines(g);
        ASSERT_EQ(lines.size(), 2 * static_cast<size_t>(c.lines)) << c.frequency;
        std::vector<double> majors;
        for (size_t k = 0; k < lines.size(); k += 2) {
            const T3dgridline &across = lines[k], &along = lines[k + 1];
            // A line across x at t and one across y at t, spanning the stretched plane.
            EXPECT_DOUBLE_EQ(across.a.x, across.b.x);
            EXPECT_DOUBLE_EQ(across.a.y, -10);
            EXPECT_DOUBLE_EQ(across.b.y, 10);
            EXPECT_DOUBLE_EQ(along.a.x, -20);
            EXPECT_DOUBLE_EQ(along.b.y, along.a.y);
            EXPECT_EQ(across.major, along.major);
            if (across.major)
                majors.push_back(across.a.x / 40);
        }
        ASSERT_EQ(majors.size(), c.majors.size()) << c.frequency << " " << c.marks;
        for (size_t k = 0; k < majors.size(); ++k)
            EXPECT_NEAR(majors[k], c.majors[k], 1e-12);
    }
}

// The 3D landmark deformation scene: scale, placement of spheres, arrows, links and axis rods, and
// their updates, checked on the scene model without drawing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "analyses/morphometrics/landscene3d.h"

namespace {

using landscene::Tscalerule;
using landscene::Tshape3;

Tshape3 shape3(const std::vector<std::array<double, 3>>& points) {
    Tshape3 s;
    s.x = s.y = s.z = TarrayD(points.size() + 1, 0.0);
    for (size_t i = 0; i < points.size(); ++i) {
        s.x[i + 1] = points[i][0];
        s.y[i + 1] = points[i][1];
        s.z[i + 1] = points[i][2];
    }
    return s;
}

Tlandmarkpolygon polygon(std::initializer_list<int> landmarks) {
    Tlandmarkpolygon p;
    for (int l : landmarks)
        p.push_back(landintR{l});
    return p;
}

std::vector<const T3dobject*> ofkind(const T3dscene& s, T3dkind kind, bool (*keep)(int)) {
    std::vector<const T3dobject*> found;
    for (const T3dobject& o : s.objects)
        if (o.kind == kind && keep(o.Tag))
            found.push_back(&o);
    return found;
}
bool arrowtag(int t) { return t < 0; }
bool linktagged(int t) { return t >= 100001; }
bool axistag(int t) { return t == 0; }

void expectnear(const T3dvector& a, const T3dvector& b, double tol = 1e-12) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

class LandSceneTest : public ::testing::Test {
protected:
    // Half-ranges 1 (x), 2 (y) and 1 (z) about (1, 2, 3); a fourth landmark inside.
    Tshape3 ref = shape3({{0, 0, 2}, {2, 4, 4}, {1, 2, 3}, {1.5, 1, 2.5}});
    T3dscene scene;
    landscene::Tlandscene builder;
    landscene::Tsceneoptions options;
};

TEST_F(LandSceneTest, ScaleFollowsTheRuleOfEachWindow) {
    builder.build(scene, ref, ref, {}, true, true, options);
    // The widened y bound (2.2) exceeds the widened x one (1.1): R becomes the unwidened 2.
    EXPECT_DOUBLE_EQ(builder.R, 2.0);
    EXPECT_DOUBLE_EQ(builder.cy, 2.0);
    EXPECT_DOUBLE_EQ(builder.maxy2, 4.2);
    options.scale = Tscalerule::largestwidened;
    builder.build(scene, ref, ref, {}, true, true, options);
    EXPECT_DOUBLE_EQ(builder.R, 2.2);

    // A shape without extent: R = 1, or each axis first widened by 10 % of |v| (1 for 0).
    struct Case {
        Tscalerule rule;
        double at, R;
    };
    for (const Case& c : {Case{Tscalerule::unwidenedbound, 5, 1}, Case{Tscalerule::largestwidened, 5, 0.55},
                          Case{Tscalerule::largestwidened, 0, 1.1}}) {
        options.scale = c.rule;
        const Tshape3 point = shape3({{c.at, c.at, c.at}, {c.at, c.at, c.at}});
        builder.build(scene, point, point, {}, true, true, options);
        EXPECT_NEAR(builder.R, c.R, 1e-12) << c.at;
        for (const T3dobject& o : scene.objects)
            EXPECT_TRUE(std::isfinite(o.position.x + o.position.y + o.position.z));
    }
}

TEST_F(LandSceneTest, ArrowsAndLinksLieAlongTheirVectors) {
    // Landmark 1 moves by (0.5, 0.2, -0.4): in the scene (dx, -dz, dy) / R.
    Tshape3 moved = ref;
    moved.x[1] += 0.5;
    moved.y[1] += 0.2;
    moved.z[1] -= 0.4;
    builder.build(scene, ref, moved, {polygon({1, 2})}, true, true, options);
    const double R = builder.R;
    const auto shafts = ofkind(scene, T3dkind::Cylinder, arrowtag);
    const auto cones = ofkind(scene, T3dkind::Cone, arrowtag);
    ASSERT_EQ(shafts.size(), 4U);
    ASSERT_EQ(cones.size(), 4U);
    const double L = std::sqrt(0.25 + 0.04 + 0.16);
    EXPECT_EQ(shafts[0]->Tag, -1);
    EXPECT_NEAR(shafts[0]->height, L / R, 1e-12);
    EXPECT_NEAR(shafts[0]->width, 0.3 * 0.04, 1e-15);
    EXPECT_NEAR(cones[0]->width, 1.5 * 0.04, 1e-15);
    EXPECT_TRUE(shafts[0]->hasaxis);
    expectnear(shafts[0]->axis, {0.5 / L, 0.4 / L, 0.2 / L});
    expectnear(cones[0]->axis, shafts[0]->axis);
    const T3dvector mid = builder.scenepoint(0.25, 0.1, 1.8);
    expectnear(shafts[0]->position, mid);
    expectnear(cones[0]->position, mid);
    // The sphere sits at the displaced landmark.
    expectnear(scene.find(T3dkind::Sphere, 1)[0]->position, builder.scenepoint(0.5, 0.2, 1.6));
    // Landmarks that do not move: zero-height shafts with a fixed orientation.
    EXPECT_EQ(shafts[1]->height, 0.0);
    EXPECT_FALSE(shafts[1]->hasaxis);
    // The link from the displaced landmark 1 to landmark 2.
    const auto links = ofkind(scene, T3dkind::Cylinder, linktagged);
    ASSERT_EQ(links.size(), 1U);
    EXPECT_EQ(links[0]->Tag, 100000 + 10000 * 1 + 2);
    const double dx = 1.5, dy = 3.8, dz = 2.4, len = std::sqrt(dx * dx + dy * dy + dz * dz);
    EXPECT_NEAR(links[0]->height, len / R, 1e-12);
    expectnear(links[0]->axis, {dx / len, -dz / len, dy / len});

    // The opposite displacement reverses the arrow about the same midpoint…
    Tshape3 back = ref;
    back.x[1] -= 0.5;
    back.y[1] -= 0.2;
    back.z[1] += 0.4;
    builder.update(scene, back, true, true);
    expectnear(shafts[0]->axis, {-0.5 / L, -0.4 / L, -0.2 / L});
    expectnear(cones[0]->position, builder.scenepoint(-0.25, -0.1, 2.2));
    // … and the reference shape itself gives zero-height shafts, spheres on the reference points.
    builder.update(scene, ref, true, true);
    for (const T3dobject* s : shafts)
        EXPECT_EQ(s->height, 0.0);
    expectnear(scene.find(T3dkind::Sphere, 2)[0]->position, builder.scenepoint(2, 4, 4));
}

TEST_F(LandSceneTest, PolygonsGiveTheirRodsAndOutOfRangeSegmentsAreLeftOut) {
    struct Case {
        Tlandmarkpolygons polygons;
        std::vector<int> tags;
    };
    const std::vector<Case> cases = {
        {{polygon({1, 2})}, {110002}},
        {{polygon({1, 2, 3})}, {110002, 120003, 130001}},
        {{polygon({4})}, {}},
        // Landmark 9 does not exist: only the segments touching it are left out.
        {{polygon({1, 9, 2, 3})}, {120003, 130001}},
        {{polygon({2, 3}), polygon({1, 4})}, {120003, 110004}},
    };
    for (const Case& c : cases) {
        builder.build(scene, ref, ref, c.polygons, true, true, options);
        std::vector<int> tags;
        for (const T3dobject* o : ofkind(scene, T3dkind::Cylinder, linktagged))
            tags.push_back(o->Tag);
        EXPECT_EQ(tags, c.tags);
    }
}

TEST_F(LandSceneTest, CheckBoxesHideOnlyTheirObjectsAndTheFrameStaysPut) {
    Tshape3 moved = ref;
    moved.z[3] += 1;
    builder.build(scene, ref, moved, {polygon({1, 2, 3})}, true, true, options);
    const auto axes = ofkind(scene, T3dkind::Cylinder, axistag);
    ASSERT_EQ(axes.size(), 3U);
    // The x rod runs along the widened box's x edge at (maxy2, minz2).
    EXPECT_NEAR(axes[0]->height, 2.2 / builder.R, 1e-12);
    expectnear(axes[0]->position, builder.scenepoint(1, 4.2, 1.9));
    expectnear(axes[0]->axis, {1, 0, 0});
    expectnear(axes[2]->axis, {0, -1, 0});
    const std::vector<T3dobject> before(scene.objects.begin(), scene.objects.end());
    struct Case {
        bool vectors, links;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}, Case{false, false}}) {
        moved.x[2] += 0.3;
        builder.update(scene, moved, c.vectors, c.links);
        for (size_t i = 0; i < scene.objects.size(); ++i) {
            const T3dobject& o = scene.objects[i];
            const bool shown = o.Tag < 0 ? c.vectors : o.Tag >= 100001 ? c.links : true;
            EXPECT_EQ(o.visible, shown) << i;
            if (o.Tag == 0) {
                expectnear(o.position, before[i].position);
                EXPECT_EQ(o.height, before[i].height);
            }
        }
    }
    // A second build replaces the first: one set of objects.
    const size_t count = scene.objects.size();
    builder.build(scene, ref, moved, {polygon({1, 2, 3})}, true, true, options);
    EXPECT_EQ(scene.objects.size(), count);
    EXPECT_EQ(count, 4U + 8U + 3U + 3U);
    EXPECT_EQ(scene.materials.size(), 4U);
}

} // namespace

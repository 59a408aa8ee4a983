/*
 * Builds and adjusts the 3D scene that shows a block of numbers as a coloured surface.
 * buildsurfacescene must run first: it creates the materials, an empty mesh and the optional grid
 * planes, and records their indices in Tsurfacescene. GenerateMesh or generateMesh then turns an
 * array into points, colour fractions and presence flags, which addquads converts to triangles in
 * mesh 0. setsurfacestyle and setexaggeration afterwards change only materials, scales and
 * positions, so they need no new mesh. Y points downwards throughout: high values get small Y.
 */
#include "plots/surface3d.h"

#include <algorithm>
#include <cmath>

namespace {

bool surfmissing(double v) { return v == MISSING; }

// The factor 255.9 lets u = 1 reach 255 after truncation, and 0.5 gives 127. Clamping takes a u
// outside 0 to 1 to the nearer end.
uint32_t colorbyte(double u) { return static_cast<uint32_t>(std::clamp(static_cast<int>(255.9 * u), 0, 255)); }

// The quads of an N x K grid whose corners all exist: 4 vertices and 6 indices each.
void addquads(T3dmesh& mesh, int N, int K, const std::vector<T3dvector>& points, const std::vector<double>& v,
              const std::vector<char>& present) {
    // Turns grid point (i, j), counted from 1, into a row-by-row index from 0: with K = 4, point
    // (2, 3) is at 4 + 2 = 6.
    const auto at = [K](int i, int j) { return static_cast<size_t>((i - 1) * K + (j - 1)); };
    // The complete cells are counted first so that the arrays can be reserved at their final size.
    size_t quads = 0;
    for (int i = 1; i < N; ++i)
        for (int j = 1; j < K; ++j)
            quads += present[at(i, j)] && present[at(i + 1, j)] && present[at(i + 1, j + 1)] && present[at(i, j + 1)];
    mesh.vertices.clear();
    mesh.u.clear();
    mesh.v.clear();
    mesh.indices.clear();
    mesh.vertices.reserve(4 * quads);
    // The colour map is one pixel wide, so u is 0 for each vertex and only v selects a colour.
    mesh.u.assign(4 * quads, 0.0);
    mesh.v.reserve(4 * quads);
    mesh.indices.reserve(6 * quads);
    for (int i = 1; i < N; ++i)
        for (int j = 1; j < K; ++j) {
            const size_t corners[4] = {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
            if (!(present[corners[0]] && present[corners[1]] && present[corners[2]] && present[corners[3]]))
                continue;
            // Corners are copied for each quad instead of being shared with its neighbours, so a
            // quad's face normal can belong to its own four vertices.
            const auto q = static_cast<uint32_t>(mesh.vertices.size());
            for (size_t c : corners) {
                mesh.vertices.push_back(points[c]);
                mesh.v.push_back(v[c]);
            }
            // Two triangles that share the diagonal from q + 1 to q + 3; for q = 4 the indices are
            // 5, 6, 7 and 7, 4, 5.
            for (uint32_t k : {q + 1, q + 2, q + 3, q + 3, q, q + 1})
                mesh.indices.push_back(k);
        }
    mesh.calcfacenormals();
}

// Valid only after buildsurfacescene: until then meshobject is -1, which is no index.
T3dobject& meshof(Tsurfacescene& s) { return s.scene.objects[static_cast<size_t>(s.meshobject)]; }

} // namespace

// Each third of the range moves one channel or two opposite ones, and the pieces meet at the same
// colour (cyan at 1/3, yellow at 2/3). For t = 0.5 red and blue are 127 and green is 255. Values
// below 0 give blue, above 1 red, through the clamp in colorbyte.
uint32_t color_map(double t) {
    uint32_t r, g, b;
    if (t < 1.0 / 3) {
        r = 0;
        g = colorbyte(3 * t);
        b = 255;
    } else if (t < 2.0 / 3) {
        r = colorbyte(3 * t - 1);
        g = 255;
        b = colorbyte(2 - 3 * t);
    } else {
        r = 255;
        g = colorbyte(3 - 3 * t);
        b = 0;
    }
    return 0xFF000000u | r << 16 | g << 8 | b;
}

std::shared_ptr<T3dtexture> colormaptexture() {
    auto t = std::make_shared<T3dtexture>();
    t->width = 1;
    t->height = 360;
    t->pixels.resize(360);
    // k / 360 stops short of 1, so the last row is color_map(359 / 360), a red with green still at
    // 2.
    for (int k = 0; k < 360; ++k)
        t->pixels[static_cast<size_t>(k)] = color_map(k / 360.0);
    return t;
}

void buildsurfacescene(Tsurfacescene& s, bool withgrids) {
    s.scene.clear();
    // Kept in s as well as in the material, because setsurfacestyle later attaches the same map to
    // the light material.
    s.BMP = colormaptexture();
    T3dmaterial texture;
    texture.shading = T3dshading::Texture;
    texture.texture = s.BMP;
    s.texturematerial = s.scene.addmaterial(texture);
    T3dmaterial light;
    light.shading = T3dshading::Light;
    light.diffuse = light.ambient = 0xFF808080;
    s.lightmaterial = s.scene.addmaterial(light);
    s.scene.meshes.emplace_back();
    T3dobject& mesh = s.scene.add(T3dkind::Mesh, 0, {}, s.texturematerial);
    mesh.mesh = 0;
    mesh.twosided = true;
    s.meshobject = static_cast<int>(s.scene.objects.size()) - 1;
    // -1 means that there are no planes; setexaggeration tests grids[0] for it.
    s.grids[0] = s.grids[1] = s.grids[2] = -1;
    if (!withgrids)
        return;
    T3dmaterial lines;
    lines.shading = T3dshading::Color;
    lines.diffuse = 0xFF000000;
    lines.opacity = 0.5;
    const int linematerial = s.scene.addmaterial(lines);
    struct Tplane {
        T3dvector position, scale, angles;
        double marks;
    };
    // The walls stand at -20 and the floor at Y = 10, at the edges of the 40 x 20 x 40 box around
    // the origin.
    const Tplane planes[3] = {{{0, 0, -20}, {40, 20, 40}, {}, 1},
                              {{-20, 0, 0}, {40, 20, 40}, {0, 90, 0}, 4},
                              {{0, 10, 0}, {40, 40, 40}, {90, 0, 0}, 4}};
    for (int k = 0; k < 3; ++k) {
        T3dobject& g = s.scene.add(T3dkind::Grid, 0, planes[k].position, linematerial);
        g.scale = planes[k].scale;
        g.angles = planes[k].angles;
        g.depth = 0.001;
        g.frequency = 0.1;
        g.marks = planes[k].marks;
        g.linecolor = 0xFF000000;
        s.grids[k] = static_cast<int>(s.scene.objects.size()) - 1;
    }
}

void GenerateMesh(const Tmyarray& arr, Tsurfacescene& s) {
    const int N = arr.numrows, K = arr.numcolumns;
    double zmin = 0, zmax = 0;
    bool any = false;
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= K; ++j) {
            const double z = arr.arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            if (surfmissing(z))
                continue;
            // The first present height sets both limits, so their starting 0 does not enter the
            // range: heights 5 to 9 give 5 and 9.
            zmin = any ? std::min(zmin, z) : z;
            zmax = any ? std::max(zmax, z) : z;
            any = true;
        }
    const double a = 40.0 / std::max(N, K);
    const size_t count = static_cast<size_t>(N) * static_cast<size_t>(K);
    std::vector<T3dvector> points(count);
    // Missing cells keep these defaults; addquads skips the quads touching them because present
    // stays 0.
    std::vector<double> v(count, 0.5);
    std::vector<char> present(count, 0);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= K; ++j) {
            const double z = arr.arr[static_cast<size_t>(i)][static_cast<size_t>(j)];
            const size_t c = static_cast<size_t>((i - 1) * K + (j - 1));
            if (surfmissing(z))
                continue;
            present[c] = 1;
            // A zero range lies flat at mid-height (Y = 0) in the middle colour.
            const double f = zmax > zmin ? (z - zmin) / (zmax - zmin) : 0.5;
            // The height is turned over because Y points down. In a range of 0 to 50, z = 10 gives
            // f = 0.2, y = 6 and v = 0.2, so low cells are blue and high ones red.
            const double y = 10 - 20 * f;
            points[c] = {(i - 0.5 - N / 2.0) * a, y, (j - 0.5 - K / 2.0) * a};
            v[c] = (y - 10) / -20;
        }
    addquads(s.scene.meshes[0], N, K, points, v, present);
    T3dobject& mesh = meshof(s);
    // A 4 x 8 block gets the scale 20, 19, 40.
    if (K < N)
        mesh.scale = {40, 19, 40.0 * K / N};
    else
        mesh.scale = {40.0 * N / K, 19, 40};
    // Comes last because the fit depends on the finished mesh and its scale; it uses the start
    // view, not the camera's present position.
    fitscene(s.scene, orbitcamera(0, surfaceelevation, surfacedistance, true), 1, surfacereach);
}

// K is a whole division, so 7 columns give two points per row and the seventh is ignored. A point
// with any coordinate missing counts as missing altogether and stays out of the extents.
bool generateMesh(const Tmyarray& arr, Tsurfacescene& s) {
    const int N = arr.numrows, K = arr.numcolumns / 3;
    if (N < 2 || K < 2)
        return false;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool any = false;
    const size_t count = static_cast<size_t>(N) * static_cast<size_t>(K);
    std::vector<char> present(count, 0);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= K; ++j) {
            const TarrayD& row = arr.arr[static_cast<size_t>(i)];
            const double p[3] = {row[static_cast<size_t>(3 * j - 2)], row[static_cast<size_t>(3 * j - 1)],
                                 row[static_cast<size_t>(3 * j)]};
            if (surfmissing(p[0]) || surfmissing(p[1]) || surfmissing(p[2]))
                continue;
            present[static_cast<size_t>((i - 1) * K + (j - 1))] = 1;
            for (int k = 0; k < 3; ++k) {
                lo[k] = any ? std::min(lo[k], p[k]) : p[k];
                hi[k] = any ? std::max(hi[k], p[k]) : p[k];
            }
            any = true;
        }
    const double cx = (lo[0] + hi[0]) / 2, cy = (lo[1] + hi[1]) / 2, cz = (lo[2] + hi[2]) / 2;
    const double H = hi[2] - lo[2];
    std::vector<T3dvector> points(count);
    std::vector<double> v(count, 0.5);
    for (int i = 1; i <= N; ++i)
        for (int j = 1; j <= K; ++j) {
            const size_t c = static_cast<size_t>((i - 1) * K + (j - 1));
            if (!present[c])
                continue;
            const TarrayD& row = arr.arr[static_cast<size_t>(i)];
            const double x = row[static_cast<size_t>(3 * j - 2)], y = row[static_cast<size_t>(3 * j - 1)],
                         z = row[static_cast<size_t>(3 * j)];
            // Centres the points on the origin and reorders them to (x, -z, y), so that the data's
            // z rises on screen.
            points[c] = {x - cx, -(z - cz), y - cy};
            // With z from 0 to 10, z = 10 gives y = -5 and v = 0, and z = 2 gives y = 3 and v =
            // 0.8. The colours thus run opposite to those of GenerateMesh.
            v[c] = H > 0 ? (H / 2 + points[c].y) / H : 0.5;
        }
    addquads(s.scene.meshes[0], N, K, points, v, present);
    // Dividing by the longest extent keeps the proportions: extents 4, 2 and 1 in x, y and z give
    // the scale 1, 0.25, 0.5. If all points coincide f is 0, and the scale is set to 0 without
    // dividing.
    const double f = std::max({hi[0] - lo[0], hi[1] - lo[1], H});
    T3dobject& mesh = meshof(s);
    mesh.scale = f > 0 ? T3dvector{(hi[0] - lo[0]) / f, H / f, (hi[1] - lo[1]) / f} : T3dvector{0, 0, 0};
    fitscene(s.scene, orbitcamera(0, paramsurfaceelevation, paramsurfacedistance, true), 1, surfacereach);
    return true;
}

void setsurfacestyle(Tsurfacescene& s, Tsurfacestyle style) {
    T3dmaterial& light = s.scene.materials[static_cast<size_t>(s.lightmaterial)];
    T3dobject& mesh = meshof(s);
    switch (style) {
    case Tsurfacestyle::Colored:
        mesh.material = s.texturematerial;
        break;
    case Tsurfacestyle::Lighted:
        // Both lighted styles share this material, so the map left by Coloredlighted has to be
        // taken off.
        light.texture.reset();
        mesh.material = s.lightmaterial;
        break;
    case Tsurfacestyle::Coloredlighted:
        light.texture = s.BMP;
        mesh.material = s.lightmaterial;
        break;
    }
}

// The walls are centred on Y = 0, so the floor has to move to stay at their lower edge: exag = 2
// makes them 40 high and puts the floor at 20.
void setexaggeration(Tsurfacescene& s, double exag) {
    meshof(s).scale.y = 19 * exag;
    if (s.grids[0] < 0)
        return;
    s.scene.objects[static_cast<size_t>(s.grids[0])].scale.y = 20 * exag;
    s.scene.objects[static_cast<size_t>(s.grids[1])].scale.y = 20 * exag;
    s.scene.objects[static_cast<size_t>(s.grids[2])].position.y = 10 * exag;
}

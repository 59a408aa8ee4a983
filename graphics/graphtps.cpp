#include "graphics/graphtps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "numlib/linalg.h"

namespace {

// U(r) = r^2 ln r, U(0) = 0.
double tpskernel(double dx, double dy) {
    const double r = std::sqrt(dx * dx + dy * dy);
    return r > 0 ? r * r * std::log(r) : 0;
}

} // namespace

bool tpsweights(const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n, TarrayDD& B) {
    const int N = n + 3;
    TarrayDD L = makematrix(N, N);
    for (int p = 1; p <= n; ++p) {
        for (int q = 1; q <= n; ++q)
            L[p][q] = p == q ? 0 : tpskernel(xs[p] - xs[q], ys[p] - ys[q]);
        L[n + 1][p] = L[p][n + 1] = 1;
        L[n + 2][p] = L[p][n + 2] = xs[p];
        L[n + 3][p] = L[p][n + 3] = ys[p];
    }
    B = makematrix(N, 2);
    for (int p = 1; p <= n; ++p) {
        B[p][1] = xt[p];
        B[p][2] = yt[p];
    }
    int err = 0;
    gaussj(L, N, B, 2, err, false);
    return err == 0;
}

void addtpsgrid(grcontext* grc, const TarrayD& xs, const TarrayD& ys, const TarrayD& xt, const TarrayD& yt, int n,
                bool strain, double& xmin, double& ymin, double& xmax, double& ymax, int g) {
    // Landmarks beyond the arrays given do not exist.
    for (const TarrayD* a : {&xs, &ys, &xt, &yt})
        n = std::min(n, static_cast<int>(a->size()) - 1);
    if (g < 2 || n < 1)
        return;
    TarrayDD B;
    if (!tpsweights(xs, ys, xt, yt, n, B))
        return;
    const double cx = B[n + 1][1], axx = B[n + 2][1], axy = B[n + 3][1];
    const double cy = B[n + 1][2], ayx = B[n + 2][2], ayy = B[n + 3][2];
    const size_t G = static_cast<size_t>(g);
    std::vector<double> X(G * G), Y(G * G), D(G * G, 0.0);
    double dmin = 2147483647, dmax = -2147483647;
    const double hx = (xmax - xmin) / (2.0 * g - 2), hy = (ymax - ymin) / (2.0 * g - 2);
    for (int i = 0; i < g; ++i)
        for (int j = 0; j < g; ++j) {
            const double u = xmin + (xmax - xmin) * i / (g - 1);
            const double v = ymin + (ymax - ymin) * j / (g - 1);
            double sx = cx + axx * u + axy * v, sy = cy + ayx * u + ayy * v;
            for (int p = 1; p <= n; ++p) {
                const double k = tpskernel(u - xs[p], v - ys[p]);
                sx += B[p][1] * k;
                sy += B[p][2] * k;
            }
            const size_t at = static_cast<size_t>(i) * G + static_cast<size_t>(j);
            X[at] = sx;
            Y[at] = sy;
            if (strain) {
                const double u2 = u + hx, v2 = v + hy;
                double J11 = axx, J12 = axy, J21 = ayx, J22 = ayy;
                for (int p = 1; p <= n; ++p) {
                    const double dx = u2 - xs[p], dy = v2 - ys[p];
                    const double s = dx * dx + dy * dy;
                    if (!(s > 0))
                        continue;
                    const double k = std::log(s) + 1;
                    J11 += k * dx * B[p][1];
                    J12 += k * dy * B[p][1];
                    J21 += k * dx * B[p][2];
                    J22 += k * dy * B[p][2];
                }
                D[at] = std::fabs(J11 * J22 - J21 * J12);
                dmin = std::min(dmin, D[at]);
                dmax = std::max(dmax, D[at]);
            }
        }
    if (strain) {
        grc->colorscale = true;
        grc->colorscalemin = dmin;
        grc->colorscalemax = dmax;
    } else {
        grc->colorscale = false;
    }
    for (size_t i = 0; i + 1 < G; ++i)
        for (size_t j = 0; j + 1 < G; ++j) {
            const size_t a = i * G + j, b = (i + 1) * G + j, c = (i + 1) * G + j + 1, d = i * G + j + 1;
            auto o = std::make_unique<grobject>();
            o->otyp = otype::Polygon;
            o->tag = 0;
            o->Color = 0xFF0000FF;
            o->style = TStrokeDash::Solid;
            o->colormapped = true;
            o->fillValue = D[a];
            o->fillColor = strain ? 0xFF808080 : 0;
            o->force_nofill = !strain;
            o->pointlistx = {X[a], X[b], X[c], X[d]};
            o->pointlisty = {Y[a], Y[b], Y[c], Y[d]};
            grc->grobjects.push_back(std::move(o));
        }
}

/*
 * Converts an outline into Fourier coefficients of its tangent angle and back again. SUBFIT cleans
 * and smooths the points, fits a closed curve and samples its tangent angle; SUBPOS takes away a
 * circle's steady turning and transforms the rest. HMATCH and HTREE work on a store of such
 * coefficients for many outlines and rotate each to a matching starting point, HMATCH in whole
 * sample steps, HTREE by continuous angles found with DIST and averaged with CMEAN.
 * drawshapepoints transforms back and corrects the angle until the curve closes. Warnings gather
 * in a Tnotices object that the caller hands through the calls.
 */
#include "analyses/morphometrics/hangle.h"

#include <algorithm>
#include <cmath>

#include "numlib/outlines.h"

namespace hangle {

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int maxfitsteps = 100;       // Newton steps of one segment fit
constexpr int maxdiststeps = 200;      // descent steps from one starting angle
constexpr int maxclosurerounds = 1000; // closure rounds of a rebuilt outline
constexpr int maxmatchpasses = 1000;   // passes of one round of the whole-sample matching

// The five-point Gauss-Lobatto rule on [0, 1].
struct Trule {
    double s[6], w[6];
};
const Trule& lobatto() {
    static const Trule rule = [] {
        Trule r{};
        const double q = std::sqrt(3.0 / 7.0);
        // Element 0 is filler, so the nodes run from 1 to 5: 0, 0.173, 0.5, 0.827 and 1. The
        // weights sum to 1, so a weighted sum is the mean over a segment.
        const double s[] = {0, 0, (1 - q) / 2, 0.5, (1 + q) / 2, 1};
        const double w[] = {0, 1.0 / 20, 49.0 / 180, 16.0 / 45, 49.0 / 180, 1.0 / 20};
        for (int i = 1; i <= 5; ++i) {
            r.s[i] = s[i];
            r.w[i] = w[i];
        }
        return r;
    }();
    return rule;
}

// 1 + v equals 1 in extended arithmetic.
bool negligible(long double v) {
    // volatile forces the addition to happen at run time. With a 64-bit mantissa v vanishes below
    // about 5.4e-20; FITSPL passes F * F, so it stops at |F| of about 2.3e-10.
    const volatile long double one = 1.0L;
    return one + v == one;
}

// The tangent angle relative to the chord: a at s = 0, b at s = 1, and (a + b) / 2 - d / 8
// halfway. The d term is zero at both ends, so d changes the bend without touching the end
// tangents.
double segmenttheta(double s, double a, double b, double d) { return s * b + (1 - s) * a - s * (1 - s) / 2 * d; }

struct Tcomplex {
    double re = 0, im = 0;
};

// Frequency k of row m of a store rotated by the angle: c * e^{i k angle}.
Tcomplex rotated(const TarrayDD& re, const TarrayDD& im, int m, int k, double angle) {
    double er = 0, ei = 0;
    complexpow(k, er, ei, std::cos(angle), std::sin(angle));
    const double a = re[size_t(m)][size_t(k - 1)], b = im[size_t(m)][size_t(k - 1)];
    return {a * er - b * ei, a * ei + b * er};
}

// The misfit D of two sets of frequencies 2..24 (index k - 2).
double misfit(const std::vector<Tcomplex>& a, const std::vector<Tcomplex>& b) {
    double d = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double dr = a[i].re - b[i].re, di = a[i].im - b[i].im;
        d += dr * dr + di * di;
    }
    return d;
}

} // namespace

// The first call with a text fixes its error flag. A row is compared only with the last one
// stored, which is enough when rows are handled one after another: A, A, B is kept as A, B, but A,
// B, A keeps all three.
void Tnotices::add(const std::string& text, bool error, const std::string& row) {
    auto it = std::find_if(notices.begin(), notices.end(), [&](const Tnotice& n) { return n.text == text; });
    if (it == notices.end()) {
        notices.push_back({text, error, {}});
        it = notices.end() - 1;
    }
    if (!row.empty() && (it->rows.empty() || it->rows.back() != row))
        it->rows.push_back(row);
}

std::string Tnotices::dialogtext(const Tnotice& n) {
    if (n.rows.empty())
        return n.text;
    std::string text = n.text + "\nRows: ";
    for (size_t k = 0; k < n.rows.size(); ++k)
        text += (k > 0 ? ", " : "") + n.rows[k];
    return text;
}

// Each point is compared with the last one kept, and an odd trailing value is ignored. One closing
// repeat is all there can be, since neighbours already differ: (0,0), (0,0), (1,0), (1,1), (0,0)
// counts 4 and then 3.
int distinctpoints(const TarrayD& values, int n) {
    int P = 0;
    double lastx = 0, lasty = 0, firstx = 0, firsty = 0;
    for (int p = 1; p <= n / 2; ++p) {
        const double x = values[size_t(2 * p - 1)], y = values[size_t(2 * p)];
        if (P > 0 && x == lastx && y == lasty)
            continue;
        if (P == 0) {
            firstx = x;
            firsty = y;
        }
        lastx = x;
        lasty = y;
        ++P;
    }
    if (P > 1 && lastx == firstx && lasty == firsty)
        --P;
    return P;
}

// All neighbour means are taken before any point moves, so the result does not depend on where the
// outline starts. A point at x = 6 between neighbours at 0 and 4 has mean 2 and moves to 4. Both
// arrays need room for index P + 1.
void SUBADJ(int passes, int P, TarrayD& x, TarrayD& y) {
    TarrayD mx(size_t(P) + 2), my(size_t(P) + 2);
    for (int pass = 0; pass < passes; ++pass) {
        for (int i = 1; i <= P; ++i) {
            const int before = i == 1 ? P : i - 1, after = i == P ? 1 : i + 1;
            mx[size_t(i)] = (x[size_t(before)] + x[size_t(after)]) / 2;
            my[size_t(i)] = (y[size_t(before)] + y[size_t(after)]) / 2;
        }
        for (int i = 1; i <= P; ++i) {
            x[size_t(i)] = (x[size_t(i)] + mx[size_t(i)]) / 2;
            y[size_t(i)] = (y[size_t(i)] + my[size_t(i)]) / 2;
        }
        x[size_t(P) + 1] = x[1];
        y[size_t(P) + 1] = y[1];
    }
}

// Looks for the d at which the mean sine of the angle to the chord is zero, so that the curved
// segment has no sideways drift and ends exactly at the chord's end.
void FITSPL(double& d, double& len, double tstart, double tend, double dir) {
    const Trule& g = lobatto();
    const double a = tstart - dir, b = tend - dir;
    // For small angles the mean sine is (a + b) / 2 - d / 12, which is zero at this starting
    // value.
    d = 6 * (a + b);
    for (int step = 0; step < maxfitsteps; ++step) {
        double F = 0, G = 0;
        for (int i = 1; i <= 5; ++i) {
            const double t = segmenttheta(g.s[i], a, b, d);
            F += g.w[i] * std::sin(t);
            // G is the derivative of F with respect to d.
            G -= g.w[i] * std::cos(t) * g.s[i] * (1 - g.s[i]) / 2;
        }
        if (negligible(static_cast<long double>(F) * F))
            break;
        // The factor shortens Newton steps taken far from the root. With G near -1/12 it reaches
        // 1, a full step, once |F| is below about 0.86.
        d -= (F / G) * std::min(1.0, 124 * G * G / std::fabs(F));
    }
    double c = 0;
    for (int i = 1; i <= 5; ++i)
        c += g.w[i] * std::cos(segmenttheta(g.s[i], a, b, d));
    // c is the chord length per unit of arc length, so a chord of 9 with c = 0.9 becomes an arc of
    // 10.
    len /= c;
}

double GETSPL(double f, double tstart, double tend, double dir, double d) {
    return dir + segmenttheta(f, tstart - dir, tend - dir, d);
}

void SUBFIT(const TarrayD& values, int n, int smoothing, TarrayD& angle, int& winding, Tnotices& notices,
            const std::string& row) {
    // Set before anything else, so an outline with fewer than three points comes back with zero
    // samples and winding 0.
    angle.assign(size_t(N) + 1, 0.0);
    winding = 0;
    // Element 0 is filler, hence the size tests against 1 and the count taken as size minus 1.
    TarrayD x(1), y(1);
    // 1. Points in order, a repeat of the point before dropped.
    for (int p = 1; p <= n / 2; ++p) {
        const double px = values[size_t(2 * p - 1)], py = values[size_t(2 * p)];
        if (x.size() > 1 && px == x.back() && py == y.back()) {
            notices.add(duplicatemessage, false, row);
            continue;
        }
        x.push_back(px);
        y.push_back(py);
    }
    int P = int(x.size()) - 1;
    // 2. Closed: point P + 1 is point 1; a last point equal to the first is dropped.
    if (P >= 2 && x[size_t(P)] == x[1] && y[size_t(P)] == y[1]) {
        x.pop_back();
        y.pop_back();
        --P;
        notices.add(duplicatemessage, false, row);
    }
    if (P < 3)
        return; // the window refuses such outlines before it computes
    x.push_back(x[1]);
    y.push_back(y[1]);
    // 3. Smoothing.
    if (smoothing > 0) {
        const double r = double(P) / N;
        // Dense outlines get more passes than asked for: 2048 points give r = 2 and at least 8
        // passes, while 100 points give 0 here and leave the requested count in force.
        SUBADJ(std::max(smoothing, int(std::floor(2 * r * r))), P, x, y);
    }
    // 4. Directions and lengths; dir is continuous all round.
    const size_t m = size_t(P) + 2;
    TarrayD len(m), dir(m), tdir(m), curv(m), arc(m);
    // Segment j ends at point j. Segment 1 is therefore the closing one from point P, and segment
    // P + 1 is the same segment met again after a full circuit.
    len[1] = std::hypot(x[1] - x[size_t(P)], y[1] - y[size_t(P)]);
    dir[1] = std::atan2(y[1] - y[size_t(P)], x[1] - x[size_t(P)]);
    double ux = std::cos(dir[1]), uy = std::sin(dir[1]);
    for (size_t j = 2; j <= size_t(P) + 1; ++j) {
        const double dx = x[j] - x[j - 1], dy = y[j] - y[j - 1];
        len[j] = std::hypot(dx, dy);
        // A segment of zero length, which has no direction of its own, keeps the previous one and
        // adds no turn.
        double vx = ux, vy = uy;
        if (len[j] > 0) {
            vx = dx / len[j];
            vy = dy / len[j];
        }
        // The cosine and sine of the turn between neighbouring segments. Adding up signed turns
        // avoids jumps of 2 pi: from 170 to -170 degrees the turn is +20, so dir becomes 190.
        const double c = ux * vx + uy * vy, s = ux * vy - uy * vx;
        if (c < 0 && !notices.exceededwarning) {
            notices.add(exceededmessage + row, true, {});
            notices.exceededwarning = true;
        }
        dir[j] = dir[j - 1] + std::atan2(s, c);
        ux = vx;
        uy = vy;
    }
    // 5. Point tangents, pulled towards the shorter neighbouring segment and kept within 90 degrees
    // of both.
    for (size_t i = 1; i <= size_t(P); ++i) {
        // With equal lengths the tangent bisects the turn. With lengths 1 and 3 and a turn of 90
        // degrees the correction is atan(-0.5), about -26.6, which puts the tangent 18.4 degrees
        // from the segment of length 1.
        const double tau = dir[i + 1] - dir[i];
        double t = dir[i] + tau / 2 + std::atan(std::tan(tau / 2) * (len[i] - len[i + 1]) / (len[i + 1] + len[i]));
        t = std::max(t, std::max(dir[i], dir[i + 1]) - pi / 2);
        t = std::min(t, std::min(dir[i], dir[i + 1]) + pi / 2);
        tdir[i] = t;
    }
    // The same tangent as at point 1 plus the total turning, so the last segment joins the first
    // smoothly and step 8 can read the winding from the difference.
    tdir[size_t(P) + 1] = dir[size_t(P) + 1] - dir[1] + tdir[1];
    // 6. Segment fits and arc lengths.
    arc[1] = 0;
    for (size_t j = 2; j <= size_t(P) + 1; ++j) {
        // curv[j - 1] belongs to segment j, from point j - 1 to point j. len[j] changes here from
        // chord to arc length, so step 5, which weighs chords, has to come first.
        FITSPL(curv[j - 1], len[j], tdir[j - 1], tdir[j], dir[j]);
        arc[j] = arc[j - 1] + len[j];
    }
    // 7. Samples at equal steps of arc length.
    const double L = arc[size_t(P) + 1];
    size_t j = 1, k = 2;
    for (int i = 1; i <= N; ++i) {
        // Sigma stops one step short of L, because the point at L is the start again. It only
        // grows, so j and k never have to move back; the >= below also passes over segments of
        // zero length.
        const double sigma = (i - 1) * L / N;
        while (k <= size_t(P) + 1 && sigma >= arc[k]) {
            j = k;
            ++k;
        }
        // If rounding carries sigma to the total length or beyond, the last segment serves.
        if (k > size_t(P) + 1) {
            k = size_t(P) + 1;
            j = k - 1;
        }
        const double f = (sigma - arc[j]) / len[k];
        angle[size_t(i)] = GETSPL(f, tdir[j], tdir[k], dir[k], curv[j]);
    }
    // 8. Winding: a clockwise outline is turned round.
    winding = int(std::nearbyint((tdir[size_t(P) + 1] - tdir[1]) / (2 * pi)));
    if (std::abs(winding) != 1)
        notices.add(loopmessage, true, row);
    // Negation makes the angle rise by a full turn instead of falling, as SUBPOS expects when it
    // subtracts a circle's rising angle. The order of the samples stays the same.
    if (winding == -1)
        for (int i = 1; i <= N; ++i)
            angle[size_t(i)] = -angle[size_t(i)];
}

void complexpow(int n, double& outre, double& outim, double re, double im) {
    const double r = std::sqrt(re * re + im * im), alpha = std::atan2(im, re);
    const double rn = std::pow(r, n);
    outre = rn * std::cos(n * alpha);
    outim = rn * std::sin(n * alpha);
}

void SUBPOS(int h, const TarrayD& angle, TarrayD& re, TarrayD& im, Tnotices& notices, const std::string& row) {
    // Complex samples lie interleaved: the real part of sample i at 2i - 1, the imaginary part,
    // zero here, at 2i. Taking away the circle's angle removes the rise of 2 pi per circuit, so
    // the transformed samples have no jump where the outline closes.
    TarrayD buffer(2 * size_t(N) + 1, 0.0);
    for (int i = 1; i <= N; ++i)
        buffer[2 * size_t(i) - 1] = angle[size_t(i)] - (i - 1) * 2 * pi / N;
    four1hangle(buffer, N, -1);
    re.assign(size_t(N) + 1, 0.0);
    im.assign(size_t(N) + 1, 0.0);
    for (int i = 1; i <= N; ++i) {
        re[size_t(i)] = buffer[2 * size_t(i) - 1] / N;
        im[size_t(i)] = buffer[2 * size_t(i)] / N;
    }
    if (h == 0)
        return;
    const double cr = re[size_t(h) + 1], ci = im[size_t(h) + 1];
    double phi = 0;
    if (cr != 0 || ci != 0) {
        const double r = std::sqrt(cr * cr + ci * ci);
        // Rotating by phi brings coefficient h to phase -pi/2, that is, to -i r. For h = 2 and a
        // coefficient of 3, atan2(-1, 0) / 2 is -pi/4; frequency 2 then turns by -pi/2 and becomes
        // -3i. Of the h starting points that would do this, the division by h picks one.
        phi = std::atan2(-cr / r, -ci / r) / h;
    } else
        notices.add(zeromessage, false, row);
    const double c = std::cos(phi), s = std::sin(phi);
    // Covers frequencies 2 to 511. Frequencies 0 and 1 and the upper half of the arrays keep their
    // unrotated values, so they do not belong to the normalised starting point.
    for (int i = 3; i <= N / 2; ++i) {
        double er = 0, ei = 0;
        complexpow(i - 1, er, ei, c, s);
        const double a = re[size_t(i)], b = im[size_t(i)];
        re[size_t(i)] = a * er - b * ei;
        im[size_t(i)] = a * ei + b * er;
    }
}

// Brings the outlines in one at a time. Whenever one joins, every outline so far is shifted
// downhill against the mean of the others, pass after pass, until a pass changes nothing or the
// cap is reached. Each search stops at the first step that does not lower the misfit, so it finds
// a local minimum.
void HMATCH(int M, TarrayDD& re, TarrayDD& im, const std::function<void()>& events) {
    const double step = 2 * pi / N;
    const size_t nk = size_t(maxfrequency - 1);
    // Shifts count whole samples from the store as it came in. The store is overwritten only in
    // the last loop, so repeated turning does not accumulate rounding errors.
    std::vector<int> shift(size_t(M) + 1, 0);
    // Each outline's frequencies rotated by its current shift, renewed when the shift changes.
    std::vector<std::vector<Tcomplex>> turned(size_t(M) + 1, std::vector<Tcomplex>(nk));
    const auto turn = [&](int u) {
        for (int k = 2; k <= maxfrequency; ++k)
            turned[size_t(u)][size_t(k - 2)] = rotated(re, im, u, k, shift[size_t(u)] * step);
    };
    for (int u = 1; u <= M; ++u)
        turn(u);
    std::vector<Tcomplex> mean(nk), own(nk);
    // The misfit of outline g at a shift against the mean.
    const auto distance = [&](int g, int s) {
        for (int k = 2; k <= maxfrequency; ++k)
            own[size_t(k - 2)] = rotated(re, im, g, k, s * step);
        return misfit(own, mean);
    };
    for (int m = 2; m <= M; ++m) {
        for (int pass = 0; pass < maxmatchpasses; ++pass) {
            bool changed = false;
            for (int g = m; g >= 1; --g) {
                for (int k = 2; k <= maxfrequency; ++k) {
                    if (events)
                        events();
                    Tcomplex sum;
                    // Outline g is left out, as its own share in the mean would favour the shift
                    // it already has. m starts at 2, so the divisor is at least 1.
                    for (int u = 1; u <= m; ++u)
                        if (u != g) {
                            const Tcomplex& c = turned[size_t(u)][size_t(k - 2)];
                            sum.re += c.re;
                            sum.im += c.im;
                        }
                    mean[size_t(k - 2)] = {sum.re / (m - 1), sum.im / (m - 1)};
                }
                int& s = shift[size_t(g)];
                const int before = s;
                // If the downward loop moves, the step back up is already known to be worse, so
                // the upward loop only has work when the downward one found nothing.
                double current = distance(g, s);
                // Each step strictly lowers the misfit, which repeats every N steps: at most N.
                for (int n = 0; n < N; ++n) {
                    const double lower = distance(g, s - 1);
                    if (!(lower < current))
                        break;
                    --s;
                    current = lower;
                    changed = true;
                }
                for (int n = 0; n < N; ++n) {
                    const double higher = distance(g, s + 1);
                    if (!(higher < current))
                        break;
                    ++s;
                    current = higher;
                    changed = true;
                }
                if (s != before)
                    turn(g);
            }
            if (!changed)
                break;
        }
        int total = 0;
        for (int u = 1; u <= m; ++u)
            total += shift[size_t(u)];
        // An equal shift for all outlines leaves their misfits unchanged, so the common part is
        // removed: 5, 7, 9 become -2, 0, 2.
        const int q = total / m; // truncated towards zero
        if (q != 0)
            for (int u = 1; u <= m; ++u) {
                shift[size_t(u)] -= q;
                turn(u);
            }
    }
    for (int m = 1; m <= M; ++m) {
        if (events)
            events();
        for (int k = 2; k <= maxfrequency; ++k) {
            re[size_t(m)][size_t(k - 1)] = turned[size_t(m)][size_t(k - 2)].re;
            im[size_t(m)][size_t(k - 1)] = turned[size_t(m)][size_t(k - 2)].im;
        }
    }
}

// Minimises D(h), the sum of |a_k - b_k e^{ikh}|^2, by descending from 49 evenly spaced angles
// round the full turn and keeping the best end point, since D can have several minima.
void DIST(int c, int c2, const TarrayDD& re, const TarrayDD& im, double& dist, double& angle) {
    double ar[NCOEFF], ai[NCOEFF], br[NCOEFF], bi[NCOEFF];
    double B = 0;
    for (int k = 2; k <= maxfrequency; ++k) {
        ar[k] = re[size_t(c)][size_t(k - 1)];
        ai[k] = im[size_t(c)][size_t(k - 1)];
        br[k] = re[size_t(c2)][size_t(k - 1)];
        bi[k] = im[size_t(c2)][size_t(k - 1)];
        // B bounds the size of the third derivative of D, which the step length below relies on.
        B += 2.0 * k * k * k * std::hypot(ar[k], ai[k]) * std::hypot(br[k], bi[k]);
    }
    // D(h) and its first two derivatives, with r_k = b_k e^{ikh}.
    const auto evaluate = [&](double h, double& D, double& D1, double& D2) {
        D = D1 = D2 = 0;
        const double zr = std::cos(h), zi = std::sin(h);
        double pr = zr, pi_ = zi; // e^{ih}, then e^{ikh}
        for (int k = 2; k <= maxfrequency; ++k) {
            const double t = pr * zr - pi_ * zi;
            pi_ = pr * zi + pi_ * zr;
            pr = t;
            const double rr = br[k] * pr - bi[k] * pi_, ri = br[k] * pi_ + bi[k] * pr;
            const double dr = ar[k] - rr, di = ai[k] - ri;
            D += dr * dr + di * di;
            D1 += 2.0 * k * (ar[k] * ri - ai[k] * rr);
            D2 += 2.0 * k * k * (ar[k] * rr + ai[k] * ri);
        }
    };
    double best = 0, besth = 0;
    for (int i = 0; i <= 2 * NCOEFF - 2; ++i) {
        double h = i * pi / (NCOEFF - 0.5);
        int previous = 0;
        double D = 0, D1 = 0, D2 = 0;
        for (int step = 0; step < maxdiststeps; ++step) {
            evaluate(h, D, D1, D2);
            if (D1 == 0)
                break;
            // The move solves D1 + D2 x + B x^2 / 2 = 0 for a descent to the right, mirrored to
            // the left, so it cannot pass a stationary point. With B = 2, D1 = -2 and D2 = 1, R is
            // 3 + 1 = 4 and the move 4 / 4 = 1. The two forms avoid subtracting nearly equal
            // numbers.
            const double R = std::sqrt(2 * B * std::fabs(D1) + D2 * D2) + std::fabs(D2);
            const double move = D2 >= 0 ? -2 * D1 / R : (D1 < 0 ? R / B : -R / B);
            const int E = D1 < 0 ? -1 : 1;
            const double next = h + move;
            // An unmoved h or a slope that changed sign means that the descent has reached the
            // limit of rounding.
            if ((E == -1 && next <= h) || (E == 1 && next >= h) || (previous != 0 && E == -previous))
                break;
            h = next;
            previous = E;
        }
        evaluate(h, D, D1, D2);
        const double d = std::sqrt(D);
        if (i == 0 || d < best) {
            best = d;
            besth = h;
        }
    }
    dist = best;
    // An angle above pi becomes the equivalent negative one, 3 pi / 2 giving -pi / 2, which
    // matters because HTREE divides the angle between two clusters.
    angle = besth > pi ? besth - 2 * pi : besth;
}

void CMEAN(int c, int c2, TarrayDD& re, TarrayDD& im, double w, double w2, double alpha, double alpha2) {
    for (int k = 2; k <= maxfrequency; ++k) {
        // Both values are computed before the store is written, because column c is input and
        // output at once. Column c2 stays as it was.
        const Tcomplex a = rotated(re, im, c, k, alpha), b = rotated(re, im, c2, k, alpha2);
        re[size_t(c)][size_t(k - 1)] = w * a.re + w2 * b.re;
        im[size_t(c)][size_t(k - 1)] = w * a.im + w2 * b.im;
    }
}

// Merges the two nearest clusters again and again until one is left, turning both towards each
// other each time. Cluster means are kept in mre and mim, while turned adds up the angle of each
// single outline.
void HTREE(int M, TarrayDD& re, TarrayDD& im, const std::function<void()>& events) {
    if (M < 2)
        return;
    const TarrayDD unre = re, unim = im;
    TarrayDD mre = re, mim = im;
    // A size of 0 marks a cluster that has been merged away; cluster[m] names the live cluster
    // that holds outline m.
    std::vector<int> size(size_t(M) + 1, 1), cluster(size_t(M) + 1);
    std::vector<double> turned(size_t(M) + 1, 0.0);
    for (int m = 1; m <= M; ++m)
        cluster[size_t(m)] = m;
    // Pair (c, c2), c < c2, at c2 (c2 - 1) / 2 + c - 1 of a triangular table.
    const auto at = [](int c, int c2) { return size_t(c2) * size_t(c2 - 1) / 2 + size_t(c) - 1; };
    // For M = 4 the last pair (3, 4) has index 6 + 3 - 1 = 8, so the table needs 9 entries.
    std::vector<double> pairdist(at(M - 1, M) + 1), pairangle(pairdist.size());
    for (int c2 = 2; c2 <= M; ++c2) {
        if (c2 % 10 == 0 && events)
            events();
        for (int c = 1; c < c2; ++c)
            DIST(c, c2, mre, mim, pairdist[at(c, c2)], pairangle[at(c, c2)]);
    }
    // The first live pair in scan order (columns c2 ascending, then c ascending), replaced by every
    // later pair at the same or a smaller distance.
    const auto bestpair = [&](int& bc, int& bc2) {
        bc = bc2 = 0;
        for (int c2 = 2; c2 <= M; ++c2) {
            if (size[size_t(c2)] == 0)
                continue;
            for (int c = 1; c < c2; ++c) {
                if (size[size_t(c)] == 0)
                    continue;
                if (bc == 0 || pairdist[at(bc, bc2)] >= pairdist[at(c, c2)]) {
                    bc = c;
                    bc2 = c2;
                }
            }
        }
        return bc != 0;
    };
    int c = 0, c2 = 0;
    while (bestpair(c, c2)) {
        const double theta = pairangle[at(c, c2)];
        const double n = size[size_t(c)], n2 = size[size_t(c2)];
        const double w = n / (n + n2), w2 = n2 / (n + n2);
        // The smaller cluster turns further. With sizes 3 and 1 and theta = 0.4, c turns by -0.1
        // and c2 by 0.3, and the difference is again theta.
        CMEAN(c, c2, mre, mim, w, w2, -w2 * theta, w * theta);
        size[size_t(c)] = int(n + n2);
        size[size_t(c2)] = 0;
        // Gives each member the turn its cluster mean just received. The else keeps the former
        // members of c2, relabelled here, from being turned a second time.
        for (int m = 1; m <= M; ++m) {
            if (cluster[size_t(m)] == c)
                turned[size_t(m)] -= w2 * theta;
            else if (cluster[size_t(m)] == c2) {
                turned[size_t(m)] += w * theta;
                cluster[size_t(m)] = c;
            }
        }
        if (events)
            events();
        // Only the pairs with the new cluster change.
        for (int x = 1; x <= M; ++x)
            if (x != c && size[size_t(x)] > 0) {
                // The angle from DIST turns the second cluster onto the first, so its sign depends
                // on the order; the table holds the lower index first.
                const int lo = std::min(x, c), hi = std::max(x, c);
                DIST(lo, hi, mre, mim, pairdist[at(lo, hi)], pairangle[at(lo, hi)]);
            }
    }
    for (int m = 1; m <= M; ++m) {
        if (events)
            events();
        for (int k = 2; k <= maxfrequency; ++k) {
            // The originals are rotated once by the accumulated angle, instead of being rotated at
            // every merge.
            const Tcomplex r = rotated(unre, unim, m, k, turned[size_t(m)]);
            re[size_t(m)][size_t(k - 1)] = r.re;
            im[size_t(m)][size_t(k - 1)] = r.im;
        }
    }
}

bool drawshapepoints(const TarrayD& re, const TarrayD& im, int K, std::vector<double>& x, std::vector<double>& y) {
    x.clear();
    y.clear();
    constexpr int n = N;
    TarrayD buffer(2 * size_t(n) + 1, 0.0);
    for (int k = 2; k <= std::min(K + 1, maxfrequency); ++k) {
        // Frequency k sits at index k + 1 and its negative at n + 1 - k, for k = 2 at 3 and 1023.
        // The conjugate in the second place makes the transform real.
        const size_t up = size_t(k) + 1, down = size_t(n + 1 - k);
        buffer[2 * up - 1] = re[size_t(k - 1)];
        buffer[2 * up] = im[size_t(k - 1)];
        buffer[2 * down - 1] = re[size_t(k - 1)];
        buffer[2 * down] = -im[size_t(k - 1)];
    }
    four1hangle(buffer, n, 1);
    const double delta = 2 * pi / n;
    std::vector<double> theta(size_t(n) + 2), ct(size_t(n) + 2), st(size_t(n) + 2);
    for (int j = 1; j <= n; ++j) {
        const double t = (j - 1) * delta;
        // Puts back the circle's turning that SUBPOS took away. No division by n is needed, as
        // SUBPOS has already divided.
        theta[size_t(j)] = buffer[2 * size_t(j) - 1] + t;
        ct[size_t(j)] = std::cos(t);
        st[size_t(j)] = std::sin(t);
    }
    theta[size_t(n) + 1] = theta[1] + 2 * pi;
    ct[size_t(n) + 1] = ct[1];
    st[size_t(n) + 1] = st[1];
    std::vector<double> px(size_t(n) + 2), py(size_t(n) + 2);
    // Each round walks along the curve and measures the gap (X, Y) at its end, then takes a damped
    // Newton step in alpha and beta. The correction alpha cos t + beta sin t has frequency 1 only,
    // so the frequencies taken from the store are preserved.
    for (int round = 0; round < maxclosurerounds; ++round) {
        double X = 0, Y = 0, dXa = 0, dYa = 0, dXb = 0, dYb = 0;
        px[1] = py[1] = 0;
        const double h = delta / 2;
        for (size_t j = 2; j <= size_t(n) + 1; ++j) {
            const double mu = (theta[j - 1] + theta[j]) / 2, eta = (theta[j] - theta[j - 1]) / 2;
            // Along a step the angle is taken as linear, which gives a chord of delta * sin(eta) /
            // eta in direction mu. T is the derivative of S; 1 and 0 are their limits at eta = 0.
            double S = 1, T = 0;
            if (eta != 0) {
                S = std::sin(eta) / eta;
                T = (std::cos(eta) - S) / eta;
            }
            const double cm = std::cos(mu), sm = std::sin(mu);
            X += delta * S * cm;
            Y += delta * S * sm;
            px[j] = X;
            py[j] = Y;
            const double a = ct[j - 1], b = ct[j], p = st[j - 1], q = st[j];
            dXa += h * (-(a + b) * S * sm + (b - a) * T * cm);
            dYa += h * ((a + b) * S * cm + (b - a) * T * sm);
            dXb += h * (-(p + q) * S * sm + (q - p) * T * cm);
            dYb += h * ((p + q) * S * cm + (q - p) * T * sm);
        }
        if (negligible(static_cast<long double>(X) * X + static_cast<long double>(Y) * Y))
            break;
        // Solves the two linear equations that cancel X and Y. With a zero determinant they have
        // no unique solution, and x and y are still empty from the start.
        const double det = dXa * dYb - dYa * dXb;
        if (det == 0)
            return false;
        double alpha = (-X * dYb + Y * dXb) / det, beta = (-Y * dXa + X * dYa) / det;
        const double F = std::min(1.0, std::sqrt(X * X + Y * Y) /
                                           (pi * (alpha * alpha + beta * beta) + 2 * std::fabs(alpha * beta)));
        alpha *= F;
        beta *= F;
        for (size_t j = 1; j <= size_t(n) + 1; ++j)
            theta[j] += alpha * ct[j] + beta * st[j];
    }
    // The mean leaves out point n + 1, which repeats the start and would count it twice.
    double mx = 0, my = 0;
    for (size_t j = 1; j <= size_t(n); ++j) {
        mx += px[j];
        my += py[j];
    }
    mx /= n;
    my /= n;
    for (size_t j = 1; j <= size_t(n); ++j) {
        x.push_back(px[j] - mx);
        y.push_back(py[j] - my);
    }
    x.push_back(x.front());
    y.push_back(y.front());
    return true;
}

} // namespace hangle

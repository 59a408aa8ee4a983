// Label de-cluttering: moves visible Txt labels whose boxes overlap to free places around their
// anchors. Positions are whole pixels; every run starts again from the anchors (x1r, y1r).
#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/graphaxes.h"
#include "graphics/graphcanvas.h"
#include "graphics/graphscale.h"
#include "graphics/graphseries.h"
#include "graphics/graphtext.h"

namespace {

// A pixel coordinate as a whole number (truncated), kept far inside the integer range.
int pixeltrunc(double v) {
    if (!(v > -1e9))
        return -1000000000;
    if (v > 1e9)
        return 1000000000;
    return static_cast<int>(std::trunc(v));
}

enum class Toutcome { Free, Blocked, Rejected };

class Tdeclutter {
public:
    Tdeclutter(int n, int W, int H)
        : n(n), W(W), H(H), ax(n + 1), ay(n + 1), w(n + 1), lx(n + 1), ly(n + 1), shortest(n + 1), least(n + 1) {}

    int n, W, H;
    int right = W; // where labels end at the latest
    int e = 8;
    // Anchor pixel, text width and label box corner of candidate 1..n; ly <= 0 marks a label sent
    // back to its anchor (0) or displaced by label j (-j).
    std::vector<int> ax, ay, w, lx, ly;
    // For a label that fits whole neither right nor left of its anchor, the width its shortest
    // readable form takes (else 0). One that finds no place whole is placed shortened: the text
    // routine shortens it to end at `right` wherever it stands, so its box runs there from its
    // corner, at least `least` wide (0 while it is placed whole).
    std::vector<int> shortest, least;
    // The boxes of the texts that stay where they are (right-aligned and centred ones), which no
    // label may be moved onto.
    std::vector<QRectF> fixed;

    // Places every label whole where it can, then shortened those that found no place.
    void place() {
        run();
        bool again = false;
        for (int j = 1; j <= n; ++j)
            if (ly[j] == 0 && shortest[j] > 0) {
                least[j] = shortest[j];
                again = true;
            }
        if (again)
            run();
    }

    // Places every label, at most ten passes, while a pass had to move one.
    void run() {
        bool moved = true;
        for (int pass = 0; pass < 10 && moved; ++pass) {
            moved = false;
            for (int j = 1; j <= n; ++j)
                if (test(j, lx[j], ly[j]) != Toutcome::Free) {
                    moved = true;
                    search(j);
                }
        }
    }

private:
    int blocker = 0;     // the label blocking the last box tested Blocked
    int lastblocker = 0; // of the latest test in the current search that was not rejected

    // The width of label i's box with its corner at x.
    int widthat(int i, int x) const { return least[i] > 0 ? right - x : w[i]; }

    Toutcome test(int j, int x, int y) {
        const int end = x + widthat(j, x) - 1;
        if (x <= 0 || end > right || y > H || y <= 0 || (least[j] > 0 && right - x < least[j]))
            return Toutcome::Rejected;
        for (const QRectF& f : fixed)
            if (x <= f.right() && f.left() <= end && y <= f.bottom() && f.top() <= y + e)
                return Toutcome::Rejected;
        for (int i = 1; i <= n; ++i)
            if (i != j && y <= ay[i] && ay[i] <= y + e && x - 3 <= ax[i] && ax[i] <= end + 3)
                return Toutcome::Rejected;
        int count = 0, found = 0;
        const int halfe = e / 2;
        for (int i = 1; i <= n; ++i) {
            // A label sent back or displaced has no box that could block.
            if (i == j || ly[i] <= 0)
                continue;
            if (std::abs(ly[i] - y) <= halfe && lx[i] <= end && x <= lx[i] + widthat(i, lx[i])) {
                if (++count > 1)
                    return Toutcome::Rejected;
                found = i;
            }
        }
        if (count == 0)
            return Toutcome::Free;
        if (ly[j] == -found)
            return Toutcome::Rejected;
        blocker = found;
        return Toutcome::Blocked;
    }

    // Tries a position; true (and the label placed there) when it is free.
    bool tryat(int j, int x, int y) {
        const Toutcome t = test(j, x, y);
        if (t == Toutcome::Free) {
            lx[j] = x;
            ly[j] = y;
            return true;
        }
        if (t == Toutcome::Blocked)
            lastblocker = blocker;
        return false;
    }

    bool tryrow(int j, int y) {
        const int from = ax[j] - w[j] < 2 ? 1 : ax[j] - w[j];
        for (int x = from; x <= ax[j]; ++x)
            if (x % 4 == 0 && tryat(j, x, y))
                return true;
        return false;
    }

    bool trypositions(int j) {
        const int half = e / 2;
        return tryat(j, ax[j] + 4, ay[j] - half) || tryat(j, ax[j] - w[j] - 4, ay[j] - half) || tryrow(j, ay[j] - e) ||
               tryrow(j, ay[j]);
    }

    void search(int j) {
        // Every displacement takes one placed box away, so this ends after at most n rounds.
        for (;;) {
            lastblocker = 0;
            if (trypositions(j))
                return;
            if (lastblocker == 0) {
                ly[j] = 0;
                return;
            }
            ly[lastblocker] = -j;
        }
    }
};

} // namespace

void declutterlabels(grcontext* grc, Tcanvas& canvas, const std::vector<int>& texts) {
    // Candidates: visible Txt labels anchored inside the range.
    std::vector<grobject*> labels;
    std::vector<double> anchorx, anchory;
    for (const int i : texts) {
        grobject* o = grc->grobjects[static_cast<size_t>(i)].get();
        double x, y;
        if (!txtanchor(grc, *o, x, y))
            continue;
        labels.push_back(o);
        anchorx.push_back(x);
        anchory.push_back(y);
    }
    const int n = static_cast<int>(labels.size());
    if (n == 0 || n > 200)
        return;
    Tdeclutter d(n, canvas.width(), canvas.height());
    // Labels end before a legend beside the plot area as they would at the picture's edge.
    d.right = pixeltrunc(labelright(grc, d.W));
    for (int j = 1; j <= n; ++j) {
        double x = anchorx[j - 1], y = anchory[j - 1];
        topixel(grc, x, y);
        d.ax[j] = pixeltrunc(x);
        d.ay[j] = pixeltrunc(y);
        const QSizeF size = canvas.textsize(labels[j - 1]->text);
        d.w[j] = pixeltrunc(size.width());
        if (d.ax[j] + 4 + d.w[j] - 1 > d.right && d.ax[j] - d.w[j] - 4 <= 0) {
            const QString& text = labels[j - 1]->text;
            d.shortest[j] = d.w[j];
            if (text.size() > 4)
                d.shortest[j] = std::min(d.w[j], pixeltrunc(canvas.textsize(text.left(4) + QChar(0x2026)).width()) + 1);
        }
        d.lx[j] = d.ax[j] + 4;
        d.ly[j] = d.ay[j] - 4;
        if (d.lx[j] > plotright(grc, d.W))
            d.lx[j] = pixeltrunc(plotright(grc, d.W) - size.width() - 4);
        if (d.ly[j] < plottop(grc))
            d.ly[j] = static_cast<int>(plottop(grc));
        if (j == n)
            d.e = pixeltrunc(size.height());
    }
    const auto measure = [&canvas](const QString& text) { return canvas.textsize(text); };
    for (const auto& o : grc->grobjects) {
        Tlabelplace at;
        if ((o->otyp == otype::TxtRight || o->otyp == otype::TxtCenter) && labelplace(grc, *o, d.W, d.H, measure, at))
            d.fixed.push_back(at.box);
    }
    for (const QRectF& box : centredticklabelboxes(grc, canvas.width(), canvas.height(), measure))
        d.fixed.push_back(box);
    d.place();
    for (int j = 1; j <= n; ++j) {
        grobject& o = *labels[j - 1];
        if (d.ly[j] <= 0) {
            o.x1 = o.x1r;
            o.y1 = o.y1r;
            continue;
        }
        double x = (d.lx[j] - plotleft(grc)) / grc->scalex + grc->xscalestart;
        double y = (grc->height + plottop(grc) - d.ly[j]) / grc->scaley + grc->yscalestart;
        o.x1 = grc->logx ? std::pow(10.0, x) : x;
        o.y1 = grc->logy ? std::pow(10.0, y) : y;
    }
}

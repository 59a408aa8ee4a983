/*
 * Computes a kernel density by summing, at every node of a grid, one term per point and dividing
 * by pi times the squared radius. The points are first copied in order of x; then each column gets
 * either a table of Gaussian factors or the range of points near enough to matter. Rows are filled
 * in blocks, in parallel within a block, while progress, cancelling and errors are handled between
 * blocks on the calling thread. The caller must supply a positive radius, at least two rows and
 * columns, and a grid already sized.
 */
#include "analyses/spatial/kerneldensity.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <mutex>
#include <numeric>

#include "numlib/parallel.h"

Tpointrect densitysquare(const TarrayD& x, const TarrayD& y, int n) {
    const Tpointrect b = boundingrect(x, y, n);
    const double cx = (b.minx + b.maxx) / 2, cy = (b.miny + b.maxy) / 2;
    // Points 10 wide and 4 high give 5.25, so a margin of 0.25 remains on either side of the wider
    // direction.
    const double half = 1.05 * std::max(b.width(), b.height()) / 2;
    return {cx - half, cx + half, cy - half, cy + half};
}

namespace {

// The points sorted by x, so that a node's compact kernel visits only the points within the
// radius in x.
struct Tkdpoints {
    std::vector<double> x, y;
    // The input counts from 1 and the sorted copies from 0, so order starts as 1 to n. Sorting
    // indices instead of values keeps each y with its x.
    Tkdpoints(const TarrayD& px, const TarrayD& py, int n) {
        std::vector<int> order(static_cast<size_t>(n));
        std::iota(order.begin(), order.end(), 1);
        std::stable_sort(order.begin(), order.end(),
                         [&](int a, int b) { return px[static_cast<size_t>(a)] < px[static_cast<size_t>(b)]; });
        for (int k : order) {
            x.push_back(px[static_cast<size_t>(k)]);
            y.push_back(py[static_cast<size_t>(k)]);
        }
    }
};

// Expects q < r2, which the caller has tested; beyond that the first two formulas would turn
// negative. For q / r2 = 0.25 the paraboloid gives 1.125, the triangular kernel 1 and the uniform
// one 1. The Gaussian is handled elsewhere and does not come here.
inline double compactterm(Tdensitykernel kernel, double q, double r2) {
    switch (kernel) {
    case Tdensitykernel::Paraboloid:
        return 1.5 * (1 - q / r2);
    case Tdensitykernel::Triangular:
        return 2 * (1 - std::sqrt(q / r2));
    default:
        return 1;
    }
}

} // namespace

bool kerneldens(const TarrayD& x, const TarrayD& y, int n, const Tpointrect& s, double radius, Tdensitykernel kernel,
                int rows, int columns, TarrayDD& grid, const std::function<void(int percent)>& progress,
                const std::function<bool()>& cancelled) {
    const double r2 = radius * radius;
    // For a radius of 2, r2 is 4 and g is 0.125; a zero radius would divide by zero.
    const double g = 1 / (2 * r2);
    const double norm = M_PI * r2;
    std::vector<double> nodex(static_cast<size_t>(columns) + 1);
    for (int c = 1; c <= columns; ++c)
        nodex[static_cast<size_t>(c)] = s.minx + (s.maxx - s.minx) * (c - 1) / (columns - 1);
    const Tkdpoints pts(x, y, n);
    // Gaussian: exp(-q g) = exp(-dx^2 g) exp(-dy^2 g); the x factors of every column once.
    std::vector<double> ex;
    // Compact kernels: the range of sorted points within the radius in x of each column.
    std::vector<int> lo(static_cast<size_t>(columns) + 1), hi(static_cast<size_t>(columns) + 1);
    // The table of x factors up to 128 MB; beyond that every term is computed whole.
    const bool factored = kernel == Tdensitykernel::Gaussian && static_cast<double>(columns) * n <= 16.0 * 1024 * 1024;
    // Splitting the exponential saves most of the work: 100 columns, 100 rows and 1000 points need
    // 200,000 exponentials instead of 10 million. The factors of one column lie side by side, n
    // per column, so the inner sum reads memory in order.
    if (factored) {
        ex.resize(static_cast<size_t>(columns) * static_cast<size_t>(n));
        for (int c = 1; c <= columns; ++c)
            for (int j = 0; j < n; ++j) {
                const double dx = nodex[static_cast<size_t>(c)] - pts.x[static_cast<size_t>(j)];
                ex[static_cast<size_t>(c - 1) * static_cast<size_t>(n) + static_cast<size_t>(j)] =
                    std::exp(-dx * dx * g);
            }
    } else if (kernel != Tdensitykernel::Gaussian) {
        // The range is half open, lo included and hi not. With sorted x of 1, 2, 4, 7, a node at 3
        // and radius 1.5, the window 1.5 to 4.5 gives lo = 1 and hi = 3, the points at 2 and 4.
        for (int c = 1; c <= columns; ++c) {
            const double cx = nodex[static_cast<size_t>(c)];
            lo[static_cast<size_t>(c)] =
                static_cast<int>(std::lower_bound(pts.x.begin(), pts.x.end(), cx - radius) - pts.x.begin());
            hi[static_cast<size_t>(c)] =
                static_cast<int>(std::upper_bound(pts.x.begin(), pts.x.end(), cx + radius) - pts.x.begin());
        }
    }
    // Fills one row and writes to nothing but that row and the buffer ey passed in, which is what
    // lets rows run at the same time.
    auto onerow = [&](int row, std::vector<double>& ey) {
        const double ny = s.miny + (s.maxy - s.miny) * (rows - row) / (rows - 1);
        auto& out = grid[static_cast<size_t>(row)];
        if (kernel == Tdensitykernel::Gaussian && !factored) {
            for (int c = 1; c <= columns; ++c) {
                const double cx = nodex[static_cast<size_t>(c)];
                double sum = 0;
                for (int j = 0; j < n; ++j) {
                    const double dx = cx - pts.x[static_cast<size_t>(j)], dy = ny - pts.y[static_cast<size_t>(j)];
                    sum += std::exp(-(dx * dx + dy * dy) * g);
                }
                out[static_cast<size_t>(c)] = sum / norm;
            }
            return;
        }
        if (factored) {
            for (int j = 0; j < n; ++j) {
                const double dy = ny - pts.y[static_cast<size_t>(j)];
                ey[static_cast<size_t>(j)] = std::exp(-dy * dy * g);
            }
            for (int c = 1; c <= columns; ++c) {
                const double* e = &ex[static_cast<size_t>(c - 1) * static_cast<size_t>(n)];
                double sum = 0;
                for (int j = 0; j < n; ++j)
                    sum += e[j] * ey[static_cast<size_t>(j)];
                out[static_cast<size_t>(c)] = sum / norm;
            }
            return;
        }
        for (int c = 1; c <= columns; ++c) {
            const double cx = nodex[static_cast<size_t>(c)];
            double sum = 0;
            for (int j = lo[static_cast<size_t>(c)]; j < hi[static_cast<size_t>(c)]; ++j) {
                const double dx = cx - pts.x[static_cast<size_t>(j)], dy = ny - pts.y[static_cast<size_t>(j)];
                const double q = dx * dx + dy * dy;
                // The range limits x only, so the true distance is still tested; a point exactly
                // at the radius does not count.
                if (q < r2)
                    sum += compactterm(kernel, q, r2);
            }
            out[static_cast<size_t>(c)] = sum / norm;
        }
    };
    // Blocks of rows that start at the multiples of 20: progress before each such row, then the
    // block's rows in parallel.
    for (int first = 1; first <= rows;) {
        // Cancelling is looked at between blocks only, so a block once started is finished. On a
        // cancel the remaining rows keep what the caller put there.
        if (cancelled && cancelled())
            return false;
        // With 50 rows the blocks are 1 to 19, 20 to 39 and 40 to 50, and progress reports 40 and
        // then 80.
        const int last = std::min(rows, (first / 20 + 1) * 20 - 1);
        if (first % 20 == 0 && progress)
            progress(static_cast<int>(static_cast<int64_t>(first) * 100 / rows));
        // A failure inside a row (lack of memory) is raised on this thread.
        std::exception_ptr failure;
        // Several rows may fail at once; the lock guards the shared pointer, which keeps the last
        // failure stored.
        std::mutex failuremutex;
        parallelfor(last - first + 1, [&, first](int k) {
            try {
                // Each row has its own buffer; it stays empty when the factors are not used, since
                // onerow then does not touch it.
                std::vector<double> ey(factored ? static_cast<size_t>(n) : 0);
                onerow(first + k, ey);
            } catch (...) {
                const std::lock_guard<std::mutex> lock(failuremutex);
                failure = std::current_exception();
            }
        });
        if (failure)
            std::rethrow_exception(failure);
        first = last + 1;
    }
    return !(cancelled && cancelled());
}

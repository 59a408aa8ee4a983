#include "graphics/graphlegend.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "graphics/graphelide.h"

namespace {

// Between a name and the next column, and between the last name and the picture's edge.
constexpr double columngap = 10, edgegap = 2;
// A swatch and the gap before its name.
constexpr double swatch = 15;
constexpr double rowheight = 12;
// The usual right margin of the plot area.
constexpr double margin = 60;

// How far right of the plot area's usual right edge (60 from the picture's) a legend beside it
// starts: 30 pixels (clear of the last x tick label), or 10 right of a colour-scale bar's labels.
double besideclear(bool colourbar) { return colourbar ? margin + columngap : 30; }

} // namespace

Tlegendlayout legendlayout(const QStringList& names, double W, double H,
                           const std::function<double(const QString&)>& width, int room, bool colourbar) {
    Tlegendlayout l;
    const int n = static_cast<int>(names.size());
    if (n == 0)
        return l;
    std::vector<double> tw(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        tw[static_cast<size_t>(i)] = width(names[i]);
    const auto entry = [&l](double x, double y, const QString& name) { l.entries.push_back({x, y, name}); };
    // The usual layout, where it keeps every name clear of the next column and inside the picture.
    const int columns = (n + 3) / 4;
    const double cw = n > 4 ? (W - 180) / (n / 4) : 0;
    bool fits = true;
    for (int i = 0; i < n && fits; ++i) {
        const int c = i / 4;
        const double x = 60 + c * cw;
        // (as close to the next column's swatch as a swatch is to its name)
        const double end = c + 1 < columns ? 60 + (c + 1) * cw - 5 : W - edgegap;
        fits = x + swatch + tw[static_cast<size_t>(i)] <= end;
    }
    if (fits) {
        for (int i = 0; i < n; ++i)
            entry(60 + (i / 4) * cw, 10 + rowheight * (i % 4), names[i]);
        return l;
    }
    // Columns of rows, each as wide as its widest entry; the names shortened to at most `most`.
    const auto packed = [&](int rows, double most) {
        const int count = (n + rows - 1) / rows;
        std::vector<double> widths(static_cast<size_t>(count), 0);
        for (int i = 0; i < n; ++i) {
            double& w = widths[static_cast<size_t>(i / rows)];
            w = std::max(w, swatch + std::min(tw[static_cast<size_t>(i)], most));
        }
        double total = columngap * (count - 1);
        for (double w : widths)
            total += w;
        return std::pair{widths, total};
    };
    const auto place = [&](int rows, double left, double most, const std::vector<double>& widths) {
        double x = left;
        for (int i = 0; i < n; ++i) {
            const int c = i / rows, r = i % rows;
            if (r == 0 && c > 0)
                x += widths[static_cast<size_t>(c - 1)] + columngap;
            entry(x, 10 + rowheight * r, shortentofit(names[i], most, width));
        }
    };
    const double unlimited = 1e300;
    if (const auto [widths, total] = packed(4, unlimited); n <= 4 || 60 + total <= W - edgegap) {
        // In the top margin: a single column too wide for the picture shortens its names.
        place(4, 60, n <= 4 ? std::max(0.0, W - edgegap - 60 - swatch) : unlimited, widths);
        return l;
    }
    // Beside the plot area, from 30 pixels right of it (clear of the last x tick label), or 10
    // right of a colour-scale bar's labels, to 2 from the picture's edge; the usual right margin of
    // 60 pixels takes the first part of it.
    const int rows = std::max(1, static_cast<int>((H - 20) / rowheight));
    const int count = (n + rows - 1) / rows;
    const int across = (n + count - 1) / count; // the rows spread evenly over the columns
    const double clear = besideclear(colourbar);
    double most = unlimited;
    auto [widths, total] = packed(across, most);
    if (clear + total + edgegap - margin > room) {
        most = std::max(0.0, (room + margin - clear - edgegap - columngap * (count - 1)) / count - swatch);
        std::tie(widths, total) = packed(across, most);
    }
    l.side = std::clamp(static_cast<int>(std::ceil(clear + total + edgegap - margin)), 0, std::max(room, 0));
    place(across, W - edgegap - total, most, widths);
    return l;
}

double besidelegendleft(double W, int side, bool colourbar) {
    // side is at least clear + total + edgegap - margin, and the legend starts at W - edgegap - total
    // (also where its names are shortened to its room).
    return W - margin - side + besideclear(colourbar);
}

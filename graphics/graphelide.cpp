#include "graphics/graphelide.h"

QString shortentofit(const QString& text, double width, const std::function<double(const QString&)>& measure) {
    if (measure(text) <= width)
        return text;
    const QChar ellipsis(0x2026);
    const auto cut = [&text, ellipsis](qsizetype k) {
        if (k > 0 && k < text.size() && text.at(k - 1).isHighSurrogate())
            --k;
        return text.left(k) + ellipsis;
    };
    // The longest beginning that fits, by halving (a beginning is never wider than a longer one).
    qsizetype lo = 0, hi = text.size() - 1;
    if (measure(cut(0)) > width)
        return {};
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (measure(cut(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return cut(lo);
}

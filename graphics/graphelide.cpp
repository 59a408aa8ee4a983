/*
 * Shortens names to a pixel width with a binary search over their beginnings, and puts the results
 * into a graph's text objects, measuring each trial text in the graph's own font.
 */
#include "graphics/graphelide.h"

#include <QImage>

#include "graphics/graphcanvas.h"
#include "graphics/graphmodel.h"

QString shortentofit(const QString& text, double width, const std::function<double(const QString&)>& measure) {
    if (measure(text) <= width)
        return text;
    const QChar ellipsis(0x2026);
    // Steps back one unit rather than keep half of a surrogate pair, so two neighbouring k can
    // give the same text.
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
        // Rounding up keeps mid above lo: with lo 0 and hi 1 it is 1, while rounding down would
        // give 0 and never end.
        const qsizetype mid = (lo + hi + 1) / 2;
        if (measure(cut(mid)) <= width)
            lo = mid;
        else
            hi = mid - 1;
    }
    return cut(lo);
}

void fitnames(grcontext* grc, const std::vector<Tfittedname>& names) {
    if (!grc || !grc->bitmap)
        return;
    const QFont font = makegraphfont(grc->font, grc->fontsize);
    const QImage* device = grc->bitmap;
    const auto width = [&font, device](const QString& text) { return measuretext(font, text, device).width(); };
    for (const Tfittedname& f : names)
        if (f.object < grc->grobjects.size())
            grc->grobjects[f.object]->text = shortentofit(f.name, f.room(grc), width);
}

// A text shortened to end in an ellipsis so that it fits a given width.
#pragma once

#include <functional>
#include <vector>

#include <QString>

// The text itself when measure(text) <= width; otherwise its longest beginning followed by "…"
// that fits (a character of two UTF-16 units is never split), "…" alone when not even one
// character fits beside it, and an empty text when not even "…" fits.
QString shortentofit(const QString& text, double width, const std::function<double(const QString&)>& measure);

struct grcontext;

// A text object of a graph (its index in grobjects) that shows its name shortened to the room it
// has at the graph's size: room gives the pixels, read when the names are fitted.
struct Tfittedname {
    size_t object = 0;
    QString name;
    std::function<double(const grcontext*)> room;
};
// Sets the text of each object to its name shortened to its room (shortentofit), measured in the
// graph's font on its bitmap. Windows call it after updatescale, and again whenever the bitmap's
// size changes.
void fitnames(grcontext* grc, const std::vector<Tfittedname>& names);

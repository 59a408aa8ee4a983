// A text shortened to end in an ellipsis so that it fits a given width.
#pragma once

#include <functional>

#include <QString>

// The text itself when measure(text) <= width; otherwise its longest beginning followed by "…"
// that fits (a character of two UTF-16 units is never split), "…" alone when not even one
// character fits beside it, and an empty text when not even "…" fits.
QString shortentofit(const QString& text, double width, const std::function<double(const QString&)>& measure);

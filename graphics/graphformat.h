// Number and colour texts of the SVG and PDF documents.
// Every number is written with "." as decimal separator, whatever the user's locale: the
// formatting never consults a locale, so background tasks formatting numbers at the same time
// are not affected by a render pass.
#pragma once

#include <cstdint>
#include <string>

using TAlphaColor = uint32_t;

// General floating format with up to `digits` significant digits: fixed notation when the
// magnitude is at least 0.00001 and the integer part has at most `digits` digits, otherwise
// scientific notation ("1.5E-7", "2E20"); trailing zeros dropped; "INF", "-INF", "NAN".
std::string fmtg(double x, int digits = 15);
void appendfmtg(std::string& out, double x, int digits = 15);
// The same with at least `expdigits` exponent digits ("1.5E-07" with 2).
std::string fmtg(double x, int digits, int expdigits);
// Scientific notation with `digits` significant digits (trailing zeros kept), "E", the exponent's
// sign and at least `expdigits` exponent digits: 1500 with 2 and 2 gives "1.5E+03".
std::string fmtexp(double x, int digits, int expdigits);
// Fixed notation with `decimals` digits after the point; values with more than `precision` integer
// digits are written as fmtexp(x, precision, 2). A result that reads as zero has no minus sign.
std::string fmtfixed(double x, int decimals, int precision = 7);

// The same digits as fmtg, but never in exponent form (PDF has none): values that fmtg would
// write with an exponent are written in plain decimal notation; infinite values become
// +-2147483647 and NaN becomes 0, so neither reaches a PDF file.
std::string pdfnum(double x, int digits = 15);
void appendpdfnum(std::string& out, double x, int digits = 15);

// "rgb(R,G,B)", alpha dropped.
std::string svgcolor(TAlphaColor colour);
// "R G B" as fractions of 255, each with 3 significant digits.
std::string pdfcolor(TAlphaColor colour);
// Opaque grey of the colour's mean: g = (R + G + B) div 3.
TAlphaColor graycolor(TAlphaColor colour);

// One piece of an SVG (PDF = false) or PDF document line: texts are copied as they stand, numbers
// written in the document's number form (fmtg, pdfnum).
template <bool PDF> void docput(std::string& s, const char* text) { s += text; }
template <bool PDF> void docput(std::string& s, const std::string& text) { s += text; }
template <bool PDF> void docput(std::string& s, double v) {
    if constexpr (PDF)
        appendpdfnum(s, v);
    else
        appendfmtg(s, v);
}
// A document line from its pieces: docline<false>("<circle cx=\"", x, "\"/>").
template <bool PDF, typename... A> std::string docline(const A&... parts) {
    std::string s;
    s.reserve(160);
    (docput<PDF>(s, parts), ...);
    return s;
}

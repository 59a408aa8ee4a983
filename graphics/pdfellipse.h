// Ellipses as PDF paths of four cubic Bezier curves, returned as one line of page operators.
#pragma once

#include <string>

struct grcontext;

// An axis-parallel ellipse in page coordinates. The colours are pdfcolor texts, written only when
// their flag is set; a non-empty alpha selects /GS1 (its text is not written); prefix is written
// before the path inside the saved state. In clip mode the path becomes the clipping path and the
// line has no q ... Q of its own.
std::string pdfellipse(bool stroke, bool fill, bool clip, const std::string &strokecolour,
                       const std::string &fillcolour, double cx, double cy, double rx, double ry, double linewidth,
                       const std::string &alpha, const std::string &prefix);
// An ellipse in data units of the graph: centre ((xa + xb) / 2, (ya + yb) / 2), semi-axes rx and
// ry, the first axis turned counterclockwise by angle degrees.
std::string pdfrotellipse(const grcontext *grc, bool stroke, bool fill, bool clip, const std::string &strokecolour,
                          double rx, double ry, double angle, double xa, double xb, double ya, double yb,
                          const std::string &fillcolour, double linewidth, const std::string &alpha);

// Colour names as the program reads them from texts (row colours, result-text fonts).
#pragma once

#include <cstdint>
#include <vector>

#include <QString>

// Parses a colour text: a named colour (case-insensitive, with or without the prefix "cla", e.g.
// "Black", "claRed", "LightGray"), "#" with 8 hexadecimal digits (alpha, red, green, blue) or with
// 6 (red, green, blue, opaque), or a decimal 32-bit ARGB number. Returns false for anything else.
bool parsecolor(const QString& text, uint32_t& argb);
// The colour of a text, black ($FF000000) when parsecolor rejects it.
uint32_t colorfromtext(const QString& text);

inline constexpr uint32_t clBlack = 0xFF000000u;
inline constexpr uint32_t clAntiqueWhite = 0xFFFAEBD7u;

// The named colours in the order of the colour list ("Black" first), each with its ARGB value.
struct Tnamedcolor {
    const char* name;
    uint32_t argb;
};
const std::vector<Tnamedcolor>& namedcolors();
// The text of a colour: its name when the colour list has one, else "#" and eight hexadecimal
// digits (alpha, red, green, blue).
QString colortotext(uint32_t argb);

// The system's number format as the program uses it: one decimal separator for reading and
// writing numbers in cells and boxes (digit grouping is never accepted).
#pragma once

#include <QChar>
#include <QString>

// The decimal separator of the system's number format ("." or ",").
QChar decimalseparator();
// Replaces the separator (tests; a null QChar returns to the system's).
void setdecimalseparator(QChar separator);

// Reads text as a decimal number under the current separator: optional sign, digits with at most
// one separator, optional exponent ("E" or "e", optional sign, digits). No blanks, no grouping, no
// "INF" or "NAN". Returns false and leaves value alone when the text is not such a number.
bool parsedecimal(const QString& text, double& value);

// The same grammar over ASCII text whose decimal separator is already ".".
bool parsedecimalascii(const char* text, size_t length, double& value);

// A number in the general floating format: the shortest form with at most `digits` significant
// digits (1 to 17), rounded half away from zero, trailing zeros and a bare separator dropped.
// Fixed notation when the rounded value has at most `digits` integer digits and a magnitude of at
// least 0.00001; otherwise scientific notation: mantissa, "E", a minus sign only for a negative
// exponent, the exponent padded with leading zeros to at least `expdigits` digits (0 to 4).
// Zero (also negative zero) is "0"; infinities are "INF" and "-INF"; not-a-number is "NAN".
// Examples: formatg(1234.5678, 5) = "1234.6", formatg(123456, 5, 2) = "1.2346E05",
// formatg(0.0000012345, 4) = "1.235E-6", formatg(0.1, 15) = "0.1".
QString formatg(double v, int digits, int expdigits = 0, QChar sep = decimalseparator());

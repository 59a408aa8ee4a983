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

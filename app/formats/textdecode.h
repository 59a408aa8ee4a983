// Text files of other programs: one decoding routine for every reader. A byte-order mark (UTF-8,
// UTF-16 little or big endian) is followed; without one the bytes are read as UTF-8, and a file
// that is not valid UTF-8 as Windows-1252, so that old exports keep their accents and any file,
// even a binary one, gives some text. Lines end at LF, CR LF or CR.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

// The text of a file's bytes.
QString decodetext(const QByteArray& content);

// A file's lines as views into one decoded text (no copy per line). Text after the last line end
// is a line when it is not empty, so "a\nb" and "a\nb\n" both hold two lines and "" none.
class Ttextlines {
public:
    Ttextlines() = default;
    explicit Ttextlines(QString text);
    qsizetype size() const { return static_cast<qsizetype>(spans.size()); }
    bool empty() const { return spans.empty(); }
    // Line k, from 0.
    QStringView operator[](qsizetype k) const {
        const auto& [start, length] = spans[static_cast<size_t>(k)];
        return QStringView(whole).mid(start, length);
    }
    const QString& text() const { return whole; }
    QStringList tolist() const;

private:
    QString whole;
    std::vector<std::pair<qsizetype, qsizetype>> spans; // start and length of each line
};

// decodetext and the split into lines in one step.
Ttextlines loadtextlines(const QByteArray& content);

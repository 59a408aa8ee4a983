/*
 * Writes a transfer function as lines of text, reads such text back and applies the result to new
 * samples. Writer and reader depend on one layout, in which the counts N, M, r and f fix where
 * each later block starts. The reader checks the counts and the number of lines before it
 * allocates the arrays, and hands over its result once the last value has parsed. Applying the
 * function repeats the rotation from the stored eigenvectors and training rows, then turns each
 * new row into loadings, polynomial terms and one predicted value.
 */
#include "analyses/ordination/cabfacfile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QList>

#include "analyses/ordination/cabfac.h"
#include "platform/numberformat.h"

namespace cabfac {

namespace {

// The lines of the text without their line ends.
QList<QByteArray> tflines(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // Text that ends in a line feed splits into one extra empty piece, which is not a line.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray& l : lines)
        if (l.endsWith('\r'))
            l.chop(1);
    return lines;
}

// An empty line fails the conversion, so a count beyond the end of the text is rejected here too;
// value stays untouched on failure.
bool tfinteger(const QByteArray& line, int low, int high, int& value) {
    bool ok = false;
    const int v = line.trimmed().toInt(&ok);
    if (!ok || v < low || v > high)
        return false;
    value = v;
    return true;
}

bool tfnumber(QByteArray token, double& value) {
    token = token.trimmed();
    // "0,25" and "0.25" both become 0.25, whatever separator the writer used.
    token.replace(',', '.');
    double v = 0;
    if (token.isEmpty() || !parsedecimalascii(token.constData(), static_cast<size_t>(token.size()), v) ||
        !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// The count values of a line separated by tabs (blanks around them and empty fields after the
// last value are allowed) into values[1..count].
template <typename T> bool tfvalues(const QByteArray& line, int count, std::vector<T>& values) {
    QList<QByteArray> tokens = line.split('\t');
    // The writer puts a tab after each value, so a line of 3 values splits into 4 fields, the last
    // one empty.
    while (!tokens.isEmpty() && tokens.last().trimmed().isEmpty())
        tokens.removeLast();
    if (tokens.size() != count)
        return false;
    values.assign(static_cast<size_t>(count) + 1, T(0));
    for (int j = 1; j <= count; ++j) {
        double v = 0;
        if (!tfnumber(tokens[j - 1], v))
            return false;
        values[static_cast<size_t>(j)] = static_cast<T>(v);
    }
    return true;
}

} // namespace

std::string fixedwidth(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14E", std::abs(v));
    // buf: d.ddddddddddddddE±xx[x]
    const char* e = std::strchr(buf, 'E');
    const int exponent = std::atoi(e + 1);
    std::string s(1, v < 0 ? '-' : ' ');
    s.append(buf, static_cast<size_t>(e - buf));
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', std::abs(exponent));
    s += tail;
    return s;
}

QByteArray writetransferfunction(const Ttransferfunction& tf, QChar separator) {
    QByteArray out;
    const auto number = [&](double v) { out += formatg(v, 15, 2, separator).toLatin1(); };
    for (int count : {tf.N, tf.M, tf.r, tf.f})
        out += QByteArray::number(count) + '\n';
    for (int i = 1; i <= tf.N; ++i) {
        for (int k = 1; k <= tf.r; ++k) {
            number(tf.V[i][k]);
            out += '\t';
        }
        out += '\n';
    }
    for (int i = 1; i <= tf.M; ++i) {
        for (int j = 1; j <= tf.N; ++j) {
            number(static_cast<double>(tf.W[i][j]));
            out += '\t';
        }
        out += '\n';
    }
    out += QByteArray::number(tf.K) + '\n';
    for (int k = 1; k <= tf.K; ++k)
        out += QByteArray::fromStdString(fixedwidth(tf.beta[k])) + '\n';
    return out;
}

// The species count is tested before the other counts, so a file for another species set is
// reported as such even if the rest of it is damaged.
Treadstatus readtransferfunction(const QByteArray& text, int species, Ttransferfunction& tf) {
    const QList<QByteArray> lines = tflines(text);
    const auto line = [&](qsizetype i) { return i < lines.size() ? lines[i] : QByteArray(); };
    Ttransferfunction t;
    if (!tfinteger(line(0), 1, 1 << 30, t.N))
        return Treadstatus::invalid;
    if (t.N != species)
        return Treadstatus::speciescount;
    // The order of the tests matters: the limit of f is the r read just before it.
    if (!tfinteger(line(1), 1, 1 << 30, t.M) || !tfinteger(line(2), 1, std::min(t.N, 10), t.r) ||
        !tfinteger(line(3), 1, t.r, t.f))
        return Treadstatus::invalid;
    // Every line must be there before anything is allocated.
    const qsizetype Kline = 4 + static_cast<qsizetype>(t.N) + t.M;
    if (lines.size() <= Kline || !tfinteger(line(Kline), 1, 1 << 30, t.K) || t.K != coefficientcount(t.f) ||
        lines.size() < Kline + 1 + t.K)
        return Treadstatus::invalid;
    t.V.assign(static_cast<size_t>(t.N) + 1, TarrayD());
    for (int i = 1; i <= t.N; ++i)
        if (!tfvalues(lines[3 + i], t.r, t.V[static_cast<size_t>(i)]))
            return Treadstatus::invalid;
    t.W.assign(static_cast<size_t>(t.M) + 1, TarrayE());
    for (int i = 1; i <= t.M; ++i)
        if (!tfvalues(lines[3 + t.N + i], t.N, t.W[static_cast<size_t>(i)]))
            return Treadstatus::invalid;
    t.beta.assign(static_cast<size_t>(t.K) + 1, 0.0);
    for (int k = 1; k <= t.K; ++k)
        if (!tfnumber(lines[Kline + k], t.beta[static_cast<size_t>(k)]))
            return Treadstatus::invalid;
    // A failed read returns before this point and leaves the caller's tf as it was.
    tf = std::move(t);
    return Treadstatus::done;
}

bool applytransferfunction(const Ttransferfunction& tf, TarrayDD& X, int rows, TarrayD& values) {
    // The training loadings on the stored eigenvectors, rotated as in the factor analysis.
    TarrayDD V = makematrix(tf.N, tf.r);
    for (int i = 1; i <= tf.N; ++i)
        for (int k = 1; k <= tf.r; ++k)
            V[i][k] = tf.V[i][k];
    TarrayEE U, B;
    const bool settled = cabfacrotate(tf.W, tf.M, tf.N, V, tf.r, tf.f, U, B);
    // Rows skipped below keep this marker as their result.
    values.assign(static_cast<size_t>(rows) + 1, MISSING);
    TarrayE w(static_cast<size_t>(tf.N) + 1, 0.0L), b(static_cast<size_t>(tf.f) + 1, 0.0L);
    // terms has K entries, without the spare index 0 that w and b have.
    TarrayD terms(static_cast<size_t>(tf.K), 0.0);
    for (int i = 1; i <= rows; ++i) {
        long double s = 0;
        for (int j = 1; j <= tf.N; ++j)
            s += static_cast<long double>(X[i][j]) * X[i][j];
        // A row of zeros has no length to divide by.
        if (s == 0)
            continue;
        // The training rows have unit length, so new rows must be scaled alike: (3, 4) has length
        // 5 and becomes (0.6, 0.8).
        const double len = static_cast<double>(std::sqrt(s));
        for (int j = 1; j <= tf.N; ++j) {
            X[i][j] /= len;
            w[j] = X[i][j];
        }
        cabfacloadings(w, tf.N, U, tf.f, b);
        cabfacterms(b, tf.f, terms);
        values[i] = cabfacpredict(tf.beta, terms, tf.K);
    }
    return settled;
}

} // namespace cabfac

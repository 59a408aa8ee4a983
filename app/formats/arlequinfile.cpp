/*
 * Turns the text of an Arlequin project into a grid with one row per individual. readarlequinFile
 * builds a reader on the staged grid and calls its read(), which first takes the settings up to
 * "[Data]", since they decide how sample lines are cut, then looks for "[[Samples]]", reads the
 * individuals, and last fills the two heading rows. The reading methods share k, the index of the
 * next line, and move it past what they have used, so their order of calls matters. A key line is
 * split by arltoken, and endline goes on from the position it gives.
 */
#include "app/formats/arlequinfile.h"

#include <algorithm>

#include "app/document.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"

QString arltoken(const QString& line, qsizetype& pos) {
    pos = 0;
    while (pos < line.size() && line[pos] != u' ' && line[pos] != u'=' && line[pos] != u'\t')
        ++pos;
    return line.left(pos);
}

// For "SampleSize = 12 # adults" and start 10, the text is cut to " = 12 ", trimmed to "= 12" and,
// without the "=", gives "12". The cut at "#" comes first and takes no account of quotes.
QString endline(const QString& line, qsizetype start) {
    QString value = line.mid(start);
    if (const qsizetype hash = value.indexOf(u'#'); hash >= 0)
        value.truncate(hash);
    value = value.trimmed();
    if (value.startsWith(u'='))
        value = value.mid(1).trimmed();
    return value;
}

namespace {

class Tarlequinreader {
public:
    Tarlequinreader(Tdocument& grid, const QByteArray& content) : grid(grid), g(grid), lines(content) {}
    void read();

private:
    QString line(qsizetype k) const { return lines[k].trimmed(); }
    void profile();
    void samples();
    void individual(const QString& text);
    // Allele m (from 1) of an allele string, "?" for the missing-data character; empty when the
    // string is too short.
    QString locus(const QString& alleles, int m) const {
        // An allele is one character. With a separator, allele 3 of "A C G" is at 2 * 3 - 2 = 4;
        // without one, allele 3 of "ACG" is at 2.
        const qsizetype at = separatornone ? m - 1 : 2 * qsizetype{m} - 2;
        if (at >= alleles.size())
            return {};
        return alleles[at] == missing ? QStringLiteral("?") : QString(alleles[at]);
    }

    Tdocument& grid;
    Tgrowinggrid g;
    Ttextlines lines;
    qsizetype k = 1; // the line to read next
    bool frequency = false, separatornone = false;
    int32_t genotypic = 0;
    QChar missing = u'?';
    // i counts the individuals of all samples together, so rows run on from one sample to the
    // next; the first sample has the number 0.
    int sample = 0, i = 0;
};

void Tarlequinreader::profile() {
    for (; k < lines.size(); ++k) {
        const QString l = line(k);
        qsizetype pos = 0;
        const QString key = arltoken(l, pos);
        if (key == QLatin1String("[Data]")) {
            ++k;
            return;
        }
        const QString value = endline(l, pos);
        if (key == QLatin1String("DataType"))
            frequency = value == QLatin1String("FREQUENCY");
        else if (key == QLatin1String("GenotypicData"))
            genotypic = fileinteger(value);
        else if (key == QLatin1String("LocusSeparator"))
            separatornone = value == QLatin1String("NONE");
        else if (key == QLatin1String("MissingData") && value.size() >= 2)
            missing = value[1]; // the character between the quotes
    }
}

void Tarlequinreader::individual(const QString& text) {
    ++i;
    g.ensurerows(int64_t{i} + 3);
    g.ensurecols(frequency ? 6 : 5);
    // Rows 1 and 2 hold the headings: the first individual (i = 1) goes to row 3, for which the
    // grid needs i + 3 = 4 rows, row 0 included.
    const int row = i + 2;
    qsizetype pos = 0;
    grid.setcell(1, row, QStringLiteral("Black"));
    grid.setcell(2, row, QStringLiteral("Dot"));
    grid.setcell(3, row, arltoken(text, pos).trimmed());
    grid.setcell(4, row, QString::number(sample));
    const QString value = endline(text, pos);
    if (frequency) {
        grid.setcell(5, row, value);
        return;
    }
    // The count word, then the alleles.
    qsizetype word = 0;
    while (word < value.size() && value[word] != u' ' && value[word] != u'\t')
        ++word;
    const QString alleles = word < value.size() ? value.mid(word + 1).toUpper().trimmed() : QString();
    // "A C G" has 5 characters, so (5 + 1) / 2 = 3 loci, which fill columns 5 to 7. A line without
    // alleles gives 0 loci and leaves just the fixed cells and the group.
    const int loci = static_cast<int>(separatornone ? alleles.size() : (alleles.size() + 1) / 2);
    g.ensurecols(int64_t{loci} + 5);
    for (int m = 1; m <= loci; ++m)
        grid.setcell(m + 4, row, locus(alleles, m));
    if (genotypic == 1 && k < lines.size()) {
        // The second allele copies stand on a line of their own, without name or count. Moving k
        // here keeps samples() from taking that line for the next individual.
        const QString second = endline(line(k++), 0).toUpper();
        g.ensurecols(2 * int64_t{loci} + 5);
        for (int m = 1; m <= loci; ++m)
            grid.setcell(loci + m + 4, row, locus(second, m));
    }
}

void Tarlequinreader::samples() {
    int32_t size = 0;
    while (k < lines.size()) {
        const QString l = line(k++);
        qsizetype pos = 0;
        const QString key = arltoken(l, pos);
        if (key.startsWith(QLatin1String("[[")))
            return;
        if (key == QLatin1String("SampleSize"))
            size = fileinteger(endline(l, pos));
        else if (key == QLatin1String("SampleData")) {
            // size counts individuals, not lines, as individual() may use up a second line. It
            // stays in force until another SampleSize line and is 0 before the first.
            for (int32_t m = 0; m < size && k < lines.size(); ++m)
                individual(line(k++));
            ++k; // the closing line
            ++sample;
        }
    }
}

void Tarlequinreader::read() {
    profile();
    while (k < lines.size()) {
        qsizetype pos = 0;
        if (arltoken(line(k++), pos) == QLatin1String("[[Samples]]")) {
            samples();
            break;
        }
    }
    g.finish();
    for (int c = FIXEDCOLS; c < grid.colcount(); ++c) {
        grid.setcell(c, 1, QStringLiteral("-"));
        grid.setcell(c, 2, QString::number(c));
        grid.settypepicture(c, QString());
    }
    // Must follow the loop, which writes "-" into column 4 as well.
    grid.setcell(4, 1, QStringLiteral("Group"));
    grid.settypepicture(4, QStringLiteral("g_blue"));
}

} // namespace

int readarlequinFile(Tstageddocument& staged, const QString&, const QByteArray& content) {
    Tdocument& grid = staged.grid;
    grid.beginupdate();
    try {
        Tarlequinreader(grid, content).read();
    } catch (...) {
        grid.endupdate();
        throw;
    }
    grid.endupdate();
    return 0;
}

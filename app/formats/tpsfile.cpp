/*
 * Reads TPS landmark text into a staged grid and writes a selected block out as such text. Reading
 * takes two passes: the decoded file is cut into tokens and gathered as specimens, then the grid
 * is sized and filled from them. The coordinates are kept as views into the decoded text, so both
 * passes must run on the same living reader. The checks that can refuse a file come before the
 * grid is resized. Writing builds the whole text in memory and hands it to the device in one call.
 */
#include "app/formats/tpsfile.h"

#include <algorithm>
#include <vector>

#include <QIODevice>

#include "app/document.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"
#include "numlib/records.h"
#include "numlib/types.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

bool istpsseparator(QChar c) { return c == u'\t' || c == u'\n' || c == u'\r' || c == u' ' || c == u'='; }

// A token stream over the decoded file: separators are tab, line ends, blank and "=".
class Ttpsscanner {
public:
    explicit Ttpsscanner(QString content) : text(std::move(content)) {}
    bool atend() const { return at >= text.size(); }
    // The next token, empty at the end of the file.
    QStringView tpstoken() {
        // Runs of separators count as one, so "LM=3", "LM = 3" and "LM 3" all give the tokens "LM"
        // and "3".
        while (at < text.size() && istpsseparator(text[at]))
            ++at;
        const qsizetype start = at;
        while (at < text.size() && !istpsseparator(text[at]))
            ++at;
        return QStringView(text).mid(start, at - start);
    }
    // Passes over the rest of the current line.
    void skipline() {
        // Stops on the line end itself, which the next tpstoken passes over as a separator.
        while (at < text.size() && text[at] != u'\n' && text[at] != u'\r')
            ++at;
    }

private:
    QString text;
    qsizetype at = 0;
};

struct Tspecimen {
    QString id;
    // X and Y in turn, as views into the scanner's text, which must outlive them.
    std::vector<QStringView> coordinates;
    double scale = 1;
};

// The file's number text with "." turned into "," under a comma separator.
QString localnumber(QStringView token) {
    QString s = token.toString();
    if (decimalseparator() == u',')
        s.replace(u'.', u',');
    return s;
}

// Callers pass file tokens through localnumber first, since parsedecimal reads the system's
// decimal separator.
double filedouble(const QString& t) {
    double v = 0;
    if (!parsedecimal(t, v))
        throw Tfileerror(QStringLiteral("'%1' is not a valid floating point value").arg(shorttoken(t)));
    return v;
}

int32_t filecount(QStringView token) {
    const int32_t n = fileinteger(token.toString());
    // A negative count would otherwise read no coordinates and pass silently as an empty specimen.
    if (n < 0)
        throw Tfileerror(QStringLiteral("'%1' is not a valid count").arg(shorttoken(token)));
    return n;
}

class Ttpsreader {
public:
    explicit Ttpsreader(const QByteArray& content) : scan(decodetext(content)) {}
    // 0, or 2 after its message.
    int read();
    void fill(Tdocument& grid) const;

private:
    void coordinates(Tspecimen& s, int64_t points) {
        // The reservation stops at 1 << 20 entries, so a huge count in the file claims no matching
        // memory before its tokens are found. points is 64 bits wide because twice an int32_t
        // count may not fit in an int32_t.
        s.coordinates.reserve(static_cast<size_t>(std::min<int64_t>(2 * points, 1 << 20)));
        for (int64_t h = 0; h < 2 * points; ++h) {
            const QStringView t = scan.tpstoken();
            if (t.isEmpty())
                throw Tfileerror(
                    QStringLiteral("The TPS file ends inside the coordinates of specimen %1").arg(specimens.size()));
            s.coordinates.push_back(t);
        }
        // Refuses a specimen too wide for the grid as soon as it is read; fill checks the number
        // of rows once it is known.
        checkgridsize(3, int64_t{FIXEDCOLS} + static_cast<int64_t>(s.coordinates.size()));
    }

    Ttpsscanner scan;
    std::vector<Tspecimen> specimens;
};

// After the first "LM" the outer loop takes one specimen per turn. Its inner loop reads the tags
// behind the coordinates until the next "LM", which opens the following turn, or until the end of
// the file.
int Ttpsreader::read() {
    // Up to the first "LM": an ID on the way names the first specimen, and IDs come before their LM.
    bool idsbefore = false;
    QString pendingid;
    for (;;) {
        const QString t = scan.tpstoken().toString().toUpper();
        if (t.isEmpty()) {
            showerror(QStringLiteral("No LM tags found in TPS file"));
            return 2;
        }
        if (t == u"LM")
            break;
        // The rest of these lines is free text, in which a word such as "LM" or "ID" must not
        // count as a tag.
        if (t == u"IMAGE" || t == u"COMMENT")
            scan.skipline();
        else if (t == u"ID") {
            pendingid = scan.tpstoken().toString();
            idsbefore = true;
        }
    }
    // Declared outside the loop, so a SCALE also holds for the specimens after it until another
    // SCALE replaces it.
    double scale = 1;
    bool more = true;
    while (more) {
        Tspecimen& s = specimens.emplace_back();
        s.id = pendingid;
        pendingid.clear();
        const int32_t landmarks = filecount(scan.tpstoken());
        coordinates(s, landmarks);
        bool outline = false;
        for (;;) {
            const QStringView token = scan.tpstoken();
            if (token.isEmpty()) {
                more = false;
                break;
            }
            const QString t = token.toString().toUpper();
            if (t == u"LM")
                break;
            if (t == u"IMAGE" || t == u"COMMENT")
                scan.skipline();
            else if (t == u"SCALE")
                scale = filedouble(localnumber(scan.tpstoken()));
            else if (t == u"ID") {
                // In "ID=a LM=1 1 2 ID=b LM=1 3 4" the b turns up while the first specimen is
                // being read but belongs to the second, so it waits in pendingid. With no ID ahead
                // of the first LM, an ID names the specimen it follows.
                const QString id = scan.tpstoken().toString();
                (idsbefore ? pendingid : s.id) = id;
            } else if (t == u"OUTLINES" || t == u"CURVES") {
                const int32_t count = filecount(scan.tpstoken());
                // An outline is taken only after LM=0: s.coordinates is still empty then, so the
                // outline's points become the specimen's only ones.
                if (landmarks > 0) {
                    showerror(
                        QStringLiteral("No support for combination of landmarks/curves/outlines in one specimen"));
                    return 2;
                }
                if (count > 1 || outline) {
                    showerror(QStringLiteral("No support for multiple curves/outlines in one specimen"));
                    return 2;
                }
                outline = true;
                scan.tpstoken(); // the keyword before the number of points
                coordinates(s, filecount(scan.tpstoken()));
            }
        }
        // Set once the specimen's tags are through, because SCALE may follow the coordinates it
        // applies to.
        s.scale = scale;
        // Scaled coordinates must be numbers: checked here, before the grid grows.
        if (scale != 1)
            for (QStringView c : s.coordinates)
                filedouble(localnumber(c));
    }
    // A name given after the last specimen (IDs before their LM) names no row and is ignored.
    return 0;
}

void Ttpsreader::fill(Tdocument& grid) const {
    size_t width = 0;
    for (const Tspecimen& s : specimens)
        width = std::max(width, s.coordinates.size());
    const int64_t rows = static_cast<int64_t>(specimens.size()) + FIXEDROWS;
    // Existing columns are kept even when the data need fewer, while the row count becomes exactly
    // what the specimens need.
    const int64_t cols = std::max<int64_t>(grid.colcount(), FIXEDCOLS + static_cast<int64_t>(width));
    const int oldcols = grid.colcount();
    // The limits count what the data need, not the reset grid's columns.
    checkgridsize(rows, FIXEDCOLS + static_cast<int64_t>(width));
    grid.setcolcount(static_cast<int>(cols));
    grid.setrowcount(static_cast<int>(rows));
    for (int c = oldcols; c < cols; ++c)
        grid.settypepicture(c, QString());
    // Entry h belongs in column h + 3: h = 3 gives X2 in column 6, h = 4 gives Y2 in column 7.
    for (size_t h = 1; h <= width; ++h)
        grid.setcell(static_cast<int>(h) + 3, 2,
                     (h % 2 ? QStringLiteral("X%1") : QStringLiteral("Y%1")).arg((h + 1) / 2));
    for (size_t j = 1; j <= specimens.size(); ++j) {
        const Tspecimen& s = specimens[j - 1];
        const int row = static_cast<int>(j) + 2;
        grid.setcell(3, row, s.id.isEmpty() ? QString::number(j) : s.id);
        // A specimen with fewer points than the widest one leaves the rest of its row unset.
        for (size_t h = 1; h <= s.coordinates.size(); ++h) {
            QString value = localnumber(s.coordinates[h - 1]);
            // Without a scale the file's text goes in unchecked, changed only in its decimal
            // separator. With a scale of 2, "1.5" becomes "3".
            if (s.scale != 1 && !value.isEmpty())
                value = formatg(filedouble(value) * s.scale, 15);
            grid.setcell(static_cast<int>(h) + 3, row, value);
        }
    }
}

} // namespace

int ReadTpsFile(Tstageddocument& staged, const QString&, const QByteArray& content) {
    Ttpsreader reader(content);
    const int result = reader.read();
    if (result != 0)
        return result;
    const Tgridupdate update(staged.grid);
    reader.fill(staged.grid);
    return 0;
}

bool writetps(QIODevice& out, const Tmyarray& block) {
    const int landmarks = block.numcolumns / 2;
    QString text;
    // Rows and columns of arr count from 1, while rownames below counts from 0.
    const auto value = [&](int i, int k) {
        const double v = block.arr[static_cast<size_t>(i)][static_cast<size_t>(k)];
        // "." under every locale: other TPS readers take only "."; "?" for a missing value.
        return v == MISSING ? QStringLiteral("?") : formatg(v, 15, 0, u'.');
    };
    for (int i = 1; i <= block.numrows; ++i) {
        text += QStringLiteral("LM=%1\n").arg(landmarks);
        for (int m = 1; m <= landmarks; ++m)
            text += value(i, 2 * m - 1) + u' ' + value(i, 2 * m) + u'\n';
        text += QStringLiteral("ID=") + QString::fromStdString(block.rownames[static_cast<size_t>(i - 1)]) + u'\n';
    }
    const QByteArray bytes = text.toUtf8();
    // A short count and the -1 of a failed write both give false.
    return out.write(bytes) == bytes.size();
}

int writeTPS(Tdocument& doc, const QString& FileName) {
    TmyarrayP block;
    if (!doc.getarray(block, false))
        return 1;
    return savefileshowingerror(FileName, [&](QIODevice& out) { return writetps(out, *block); });
}

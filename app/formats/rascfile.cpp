/*
 * Three files go together: the dictionary numbers the events by line order, the event file lists
 * each well's events as numbers, and the depth file gives the depths of the well's levels. Reading
 * parses all three into memory, joins wells and depths by name, checks every number against the
 * others and only then fills the grid, with wells as rows and events as columns. Writing goes the
 * other way: it sorts each well's events by depth, turns equal depths into shared levels and hands
 * over the three texts only when every value fits its field.
 */
#include "app/formats/rascfile.h"

#include <optional>
#include <vector>

#include <QFile>
#include <QHash>
#include <QStringList>

#include "app/document.h"
#include "app/formats/formattable.h"
#include "platform/savefile.h"
#include "app/formats/staging.h"
#include "app/formats/textdecode.h"
#include "numlib/stats.h"
#include "numlib/types.h"
#include "platform/dialogs.h"
#include "platform/numberformat.h"

namespace {

// The field widths and line lengths depend on each other: 13 fields in steps of 6 make the 78
// characters of a fixed depth line, and nine depths of 7 characters with eight commas between them
// make the 71 of a decimal one.
constexpr qsizetype dictionarynamelength = 40;
constexpr qsizetype eventfieldwidth = 4;
constexpr int eventfieldsperline = 20;
constexpr int32_t endofwell = -999;
constexpr qsizetype fixeddepthline = 78;
constexpr int fixeddepthfields = 13;
constexpr qsizetype decimaldepthline = 71;
constexpr int decimaldepthfields = 9;
constexpr qsizetype depthfieldwidth = 7;

const QString lastline = QStringLiteral("LAST");

// The lines of a file, each without its trailing blanks.
std::vector<QString> rasclines(const QByteArray& content) {
    const Ttextlines lines(content);
    std::vector<QString> result;
    result.reserve(static_cast<size_t>(lines.size()));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        QString line = lines[k];
        qsizetype end = line.size();
        while (end > 0 && line[end - 1] == u' ')
            --end;
        line.truncate(end);
        result.push_back(std::move(line));
    }
    return result;
}

// The lines of the file beside FileName with the extension, or nothing when it cannot be opened.
std::optional<std::vector<QString>> companionfile(const QString& FileName, const char* extension) {
    QFile file(withoutextension(FileName) + QLatin1String(extension));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    if (file.size() > MAXFILEBYTES)
        throw Tfileerror(QStringLiteral("The file is too large to open"));
    const QByteArray content = file.readAll();
    // readAll() returns what it has when a read fails, so without this test a cut-off file would
    // pass for a complete one.
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;
    return rasclines(content);
}

// Gives names one spelling for the grid and for comparing, so "WELL 1" in one file matches
// "WELL_1" in another.
QString underscored(QString name) { return name.replace(u' ', u'_'); }

// A depth field: "." and "," both stand for the decimal point; anything else that is not a number
// is a conversion error.
double depthvalue(const QString& field) {
    QByteArray ascii = field.toLatin1();
    ascii.replace(',', '.');
    double v = 0;
    if (field.isEmpty() || !parsedecimalascii(ascii.constData(), static_cast<size_t>(ascii.size()), v))
        throw Tfileerror(QStringLiteral("'%1' is not a valid floating point value").arg(shorttoken(field)));
    return v;
}

// A positive field opens a new level and a negative one puts its event on the level before it.
// Fields 5, -7, 2 with depths 100 and 250 place events 5 and 7 at 100 and event 2 at 250.
struct Trascwell {
    QString name;
    std::vector<int32_t> fields; // without the closing -999
    std::vector<double> depths;  // levels 1, 2, ...
};

// fill() uses event numbers and levels as indexes without testing them, so it may be called only
// after read() has returned 0.
class Trascreader {
public:
    // 0 when read, 2 after the message of a well the event file lacks.
    int read(const std::vector<QString>& dic, const std::vector<QString>& dat, const std::vector<QString>& dep);
    void fill(Tdocument& grid) const;

private:
    void readevents(const std::vector<QString>& dat);
    int readdepths(const std::vector<QString>& dep);

    std::vector<QString> events;
    std::vector<Trascwell> wells;
};

// Each well is a name line followed by lines of fields up to the closing -999; whatever follows
// that mark on its line is ignored. "   5  -7-999" gives the fields 5 and -7.
void Trascreader::readevents(const std::vector<QString>& dat) {
    size_t at = 0;
    while (at < dat.size() && dat[at] != lastline) {
        Trascwell well;
        well.name = dat[at++];
        for (bool ended = false; !ended;) {
            if (at >= dat.size())
                throw Tfileerror(QStringLiteral("The event file ends inside well %1").arg(shorttoken(well.name)));
            const QString& line = dat[at++];
            // Every line but the well's last holds 20 fields; a field beyond the line's end is
            // empty and so not a number.
            for (int k = 0; k < eventfieldsperline && !ended; ++k) {
                const int32_t v = fileinteger(line.mid(k * eventfieldwidth, eventfieldwidth).trimmed());
                if (v == endofwell)
                    ended = true;
                else
                    well.fields.push_back(v);
            }
        }
        wells.push_back(std::move(well));
    }
}

int Trascreader::readdepths(const std::vector<QString>& dep) {
    QHash<QString, size_t> rows;
    // Runs from the last well to the first because insert() replaces an existing entry.
    for (size_t w = wells.size(); w-- > 0;)
        rows.insert(underscored(wells[w].name), w); // the first well of a name wins
    size_t at = 0;
    // The heading decides the layout of the whole file; without it the first line is already a
    // well name.
    const bool decimal = !dep.empty() && underscored(dep[0]) == u"DECIMAL_DEPTH_FILE";
    if (decimal)
        ++at;
    // The lines between a well's name and its depths, which are not evaluated: the decimal layout
    // has two, as makerascfiles() writes them, and the fixed layout one.
    const size_t passed = decimal ? 2 : 1;
    while (at < dep.size() && dep[at] != lastline) {
        const QString& name = dep[at++];
        const auto found = rows.constFind(underscored(name));
        // A well of the event file that the depth file leaves out is not noticed here; its depths
        // stay empty, and read() then reports its first event.
        if (found == rows.cend()) {
            showerror(QStringLiteral("Could not find well ") + name + QStringLiteral(" in depth file"));
            return 2;
        }
        std::vector<double>& depths = wells[*found].depths;
        // When the depth file names a well again, the later depths replace the earlier ones.
        depths.clear();
        at = std::min(at + passed, dep.size());
        // A well holds at most as many depth values as there are events.
        const auto add = [&](const QString& field) {
            const double v = depthvalue(field);
            if (depths.size() < events.size())
                depths.push_back(v);
        };
        // A line that does not have the form of depths ends the well and is left unread, since it
        // is the next well's name or the end mark.
        for (; at < dep.size(); ++at) {
            const QString& line = dep[at];
            if (!decimal) {
                if (line.size() < fixeddepthline)
                    break;
                for (int k = 0; k < fixeddepthfields; ++k) {
                    // Five characters are taken from each step of six; "00000" marks a place
                    // without a depth.
                    const QString field = line.mid(k * 6, 5);
                    if (field != u"00000")
                        add(field);
                }
                continue;
            }
            qsizetype count = 0;
            // With the closing comma every value takes 8 characters: "0012.50,0013.00," has 16 and
            // so holds 2. A full line has no closing comma and is known by its length.
            if (line.endsWith(u','))
                count = line.size() / 8;
            else if (line.size() >= decimaldepthline)
                count = decimaldepthfields;
            else
                break;
            for (qsizetype k = 0; k < count; ++k)
                add(line.mid(k * 8, depthfieldwidth));
        }
    }
    return 0;
}

int Trascreader::read(const std::vector<QString>& dic, const std::vector<QString>& dat,
                      const std::vector<QString>& dep) {
    // The position in this list is the event's number, counted from 1, so no line before the end
    // mark may be left out.
    for (const QString& line : dic) {
        if (line == lastline)
            break;
        events.push_back(underscored(line.left(dictionarynamelength)));
    }
    readevents(dat);
    if (readdepths(dep) != 0)
        return 2;
    // Every event must be in the dictionary and every level must have its depth, so that nothing
    // is written outside the grid.
    const int64_t eventcount = static_cast<int64_t>(events.size());
    for (const Trascwell& well : wells) {
        int64_t level = 0;
        for (const int32_t v : well.fields) {
            // Widened before the sign is changed, because the smallest 32-bit number has no
            // positive counterpart.
            const int64_t event = v > 0 ? v : -int64_t{v};
            if (event < 1 || event > eventcount)
                throw Tfileerror(QStringLiteral("Event %1 in well %2 is not in the dictionary")
                                     .arg(event)
                                     .arg(shorttoken(well.name)));
            if (v > 0)
                ++level;
            // Also catches a well whose first field is negative: there is no level to share yet,
            // and level is still 0.
            if (level < 1 || level > static_cast<int64_t>(well.depths.size()))
                throw Tfileerror(
                    QStringLiteral("Well %1 has no depth value for level %2").arg(shorttoken(well.name)).arg(level));
        }
    }
    return 0;
}

// Event e takes column e + 3 and well w row w + 2, the same places from which makerascfiles()
// reads them.
void Trascreader::fill(Tdocument& grid) const {
    const int oldcols = grid.colcount();
    growstagedgrid(grid, static_cast<int64_t>(wells.size()) + FIXEDROWS,
                   static_cast<int64_t>(events.size()) + FIXEDCOLS);
    const int64_t cols = grid.colcount();
    for (int c = oldcols; c < cols; ++c)
        grid.settypepicture(c, QString());
    for (size_t e = 1; e <= events.size(); ++e) {
        const int col = static_cast<int>(e) + 3;
        grid.setcell(col, 0, events[e - 1]);
        grid.setcell(col, 1, QStringLiteral("-"));
        grid.setcell(col, 2, events[e - 1]);
        grid.settypepicture(col, QString());
    }
    const QString zero = QStringLiteral("0");
    for (size_t w = 1; w <= wells.size(); ++w) {
        const Trascwell& well = wells[w - 1];
        const int row = static_cast<int>(w) + 2;
        const QString name = underscored(well.name);
        grid.setcell(0, row, name);
        grid.setcell(1, row, QStringLiteral("Black"));
        grid.setcell(2, row, QStringLiteral("Dot"));
        grid.setcell(3, row, name);
        // 0 stands for an event that the well does not have, and the writer passes over such
        // cells. The loop after it overwrites those of the events found.
        for (size_t e = 1; e <= events.size(); ++e)
            grid.setcell(static_cast<int>(e) + 3, row, zero);
        size_t level = 0;
        for (const int32_t v : well.fields) {
            if (v > 0)
                ++level;
            // The sign only tells about the level, so it is removed to find the column. If a well
            // lists an event twice, the later depth stays.
            const int col = (v > 0 ? v : -v) + 3;
            grid.setcell(col, row, formatg(well.depths[level - 1], 15));
        }
    }
}

const QLatin1String crlf("\r\n");

// A cell of the written area as a number, as typed under the current decimal separator.
bool rasccellvalue(const QString& raw, double& value) {
    QString s = raw.trimmed();
    const QChar sep = decimalseparator();
    s.replace(sep == u',' ? u'.' : u',', sep);
    return parsedecimal(s, value);
}

} // namespace

int readrascfile(Tstageddocument& staged, const QString& FileName, const QByteArray& content) {
    const std::optional<std::vector<QString>> dep = companionfile(FileName, ".dep");
    const std::optional<std::vector<QString>> dic = companionfile(FileName, ".dic");
    if (!dep || !dic)
        return 2;
    Trascreader reader;
    // The staged grid is first touched after this call, so a file that fails the checks leaves it
    // as it was.
    const int result = reader.read(*dic, rasclines(content), *dep);
    if (result != 0)
        return result;
    const Tgridupdate update(staged.grid);
    reader.fill(staged.grid);
    return 0;
}

// On failure error holds the message and files is left unchanged. Underscores become blanks in the
// files, the reverse of what reading does.
bool makerascfiles(const Tdocument& doc, Trascfiles& files, QString& error) {
    int lastrow = 0, lastcol = 0;
    doc.boundgrid(lastrow, lastcol);
    QString dic, dat, dep = QStringLiteral("DECIMAL DEPTH FILE") + crlf;
    for (int c = FIXEDCOLS; c <= lastcol; ++c)
        dic += QString(doc.cell(c, 0)).replace(u'_', u' ') + crlf;
    dic += lastline + crlf;
    const int width = std::max(lastcol - 3, 0);
    // Both arrays are used from index 1 and serve every well in turn; only the first n entries
    // belong to the current one.
    TarrayD depths(static_cast<size_t>(width) + 1), events(static_cast<size_t>(width) + 1);
    for (int r = FIXEDROWS; r <= lastrow; ++r) {
        const QString name = QString(doc.cell(3, r)).replace(u'_', u' ');
        dat += name + crlf;
        dep += name + crlf + QStringLiteral("M000.000000.0") + crlf + QStringLiteral("AUTHOR none") + crlf;
        int n = 0;
        for (int c = FIXEDCOLS; c <= lastcol; ++c) {
            double v = 0;
            if (!rasccellvalue(doc.cell(c, r), v)) {
                error = QStringLiteral("'%1' is not a valid floating point value").arg(shorttoken(doc.cell(c, r)));
                return false;
            }
            if (v != 0) {
                ++n;
                depths[static_cast<size_t>(n)] = v;
                events[static_cast<size_t>(n)] = c - 3;
            }
        }
        // Brings equal depths next to each other, with each event moving along with its depth; the
        // comparison with the entry before relies on this order.
        heapsort2(n, depths, events);
        QStringList fields, levels;
        for (int i = 1; i <= n; ++i) {
            const int event = static_cast<int>(events[static_cast<size_t>(i)]);
            const double depth = depths[static_cast<size_t>(i)];
            // The unrounded values are compared: 12.501 and 12.502 are two levels, though both are
            // written as 0012.50.
            const bool samelevel = i > 1 && depth == depths[static_cast<size_t>(i - 1)];
            // The field "-999" ends a well, so event 999 cannot share the level before it.
            if (event > 9999 || (samelevel && event >= 999)) {
                error = QStringLiteral("Event %1 of well %2 does not fit the event file's field of 4 characters")
                            .arg(event)
                            .arg(shorttoken(name));
                return false;
            }
            fields << QString::asprintf("%4d", samelevel ? -event : event);
            // One depth is written per level, not per event, to match the positive fields that the
            // reader counts.
            if (samelevel)
                continue;
            // Padded with zeros to 7 characters: 12.5 becomes "0012.50". 10000 would give the 8
            // characters "10000.00" and is refused, as is 9999.996, which rounds to it.
            const QString text = QString::asprintf("%07.2f", depth);
            if (text.size() != depthfieldwidth) {
                error = QStringLiteral("The depth %1 of well %2 does not fit the depth file's field of 7 characters")
                            .arg(formatg(depth, 15))
                            .arg(shorttoken(name));
                return false;
            }
            levels << text;
        }
        fields << QString::asprintf("%4d", endofwell);
        // The closing -999 counts as a field: a well with 20 events gets a full line and a second
        // one holding the mark alone.
        for (qsizetype k = 0; k < fields.size(); ++k) {
            dat += fields[k];
            if ((k + 1) % eventfieldsperline == 0 || k + 1 == fields.size())
                dat += crlf;
        }
        // Nine values a line; a shorter last line ends with "," so that the reader takes it for
        // depths and not for the next well's name.
        for (qsizetype k = 0; k < levels.size(); ++k) {
            if (k % decimaldepthfields != 0)
                dep += u',';
            dep += levels[k];
            if ((k + 1) % decimaldepthfields == 0)
                dep += crlf;
            else if (k + 1 == levels.size())
                dep += QStringLiteral(",") + crlf;
        }
    }
    dat += lastline + crlf;
    dep += lastline + crlf;
    files = {dic.toUtf8(), dat.toUtf8(), dep.toUtf8()};
    return true;
}

int writeRASC(const Tdocument& doc, const QString& BaseName) {
    Trascfiles files;
    QString error;
    // Nothing is saved unless all three texts could be made. Either step leaves its reason in
    // error, so one message serves both.
    if (!makerascfiles(doc, files, error) || !savefiles({{BaseName + QStringLiteral(".dic"), files.dic},
                                                         {BaseName + QStringLiteral(".dat"), files.dat},
                                                         {BaseName + QStringLiteral(".dep"), files.dep}},
                                                        error)) {
        showerror(error);
        return 1;
    }
    return 0;
}

/*
 * Converts texts of dates, times or both into numbers on one time scale, with a chosen unit and
 * zero point. The split functions take the texts apart and report the failing part by a code,
 * while the range checks follow in timetransform. That function parses all rows first, finds the
 * earliest moment, derives the zero point from it and only then computes the values, with days
 * from julianday and seconds kept apart until the last step.
 */
#include "analyses/timeseries/timetrans.h"

#include <cmath>
#include <tuple>

#include "platform/numberformat.h"

namespace {

// An optional sign and digits, nothing else.
bool readint(const QString& s, int& value) {
    // toInt accepts blanks around a number by itself, so " 5" has to be refused here. A number too
    // large for int leaves ok false.
    bool ok = false;
    if (s.isEmpty() || s.trimmed() != s)
        return false;
    value = s.toInt(&ok, 10);
    return ok;
}

// Splits s at its first two `sep` signs into three parts; 1 without a sign, 2 without a second.
int splitthree(const QString& s, QChar sep, QString parts[3]) {
    const qsizetype a = s.indexOf(sep);
    if (a < 0)
        return 1;
    const qsizetype b = s.indexOf(sep, a + 1);
    if (b < 0)
        return 2;
    // The third part takes all that follows the second sign: "1/2/3/4" leaves "3/4", which readint
    // then refuses. On the early returns parts is not written.
    parts[0] = s.left(a);
    parts[1] = s.mid(a + 1, b - a - 1);
    parts[2] = s.mid(b + 1);
    return 0;
}

} // namespace

// Codes 1 and 2 come from splitthree; 3, 4 and 5 mean the year, the month and the day. Only the
// form is checked: "2024/13/1" returns 0.
int split_year_month_day(const QString& s, int& year, int& month, int& day) {
    QString p[3];
    if (const int err = splitthree(s, QLatin1Char('/'), p))
        return err;
    if (!readint(p[0], year))
        return 3;
    if (!readint(p[1], month))
        return 4;
    return readint(p[2], day) ? 0 : 5;
}

// The codes belong to the field and not to its place in the text, so a bad day gives 5 here too,
// although it is read first.
int split_day_month_year(const QString& s, int& year, int& month, int& day) {
    QString p[3];
    if (const int err = splitthree(s, QLatin1Char('/'), p))
        return err;
    if (!readint(p[0], day))
        return 5;
    if (!readint(p[1], month))
        return 4;
    return readint(p[2], year) ? 0 : 3;
}

// The codes differ from the three-part functions: 2 is the hour and 3 the minute. "12:30:15" gives
// 3, because "30:15" is not an integer.
int split_hour_min(const QString& s, int& hour, int& minute) {
    const qsizetype a = s.indexOf(QLatin1Char(':'));
    if (a < 0)
        return 1;
    if (!readint(s.left(a), hour))
        return 2;
    return readint(s.mid(a + 1), minute) ? 0 : 3;
}

int split_hour_min_sec(const QString& s, int& hour, int& minute, double& second) {
    QString p[3];
    if (const int err = splitthree(s, QLatin1Char(':'), p))
        return err;
    if (!readint(p[0], hour))
        return 3;
    if (!readint(p[1], minute))
        return 4;
    // Only the seconds may have decimals.
    return parsedecimal(p[2], second) ? 0 : 5;
}

// Day number counted from 17 November 1858 as day 0, for midnight at the start of the day. January
// and February count as months 13 and 14 of the year before, which puts the leap day at the end of
// the counted year. For 1 January 2000 that is month 13 of 1999, b = -13, and 2452653 + 428 + 1 -
// 13 - 2401525 = 51544.
int julianday(int year, int month, int day, bool julian) {
    if (month == 1 || month == 2) {
        month += 12;
        year -= 1;
    }
    int b = 0;
    if (!julian) {
        // The Gregorian correction for century years without a leap day; with julian set, b stays
        // 0.
        const int a = year / 100;
        b = 2 - a + a / 4;
    }
    return static_cast<int>(std::trunc((year + 4716) * 365.25)) + static_cast<int>(std::trunc((month + 1) * 30.6001)) +
           day + b - 2401525;
}

// Either list may be empty. When both are given, times must have at least as many rows as dates,
// since the dates set the row count. The first illegal row ends the work with an error and no
// values computed.
Ttimetransresult timetransform(const QStringList& dates, Tdateformat dateformat, const QStringList& times,
                               Tdateformat timeformat, Ttimeunit unit, Tzerotime zero) {
    Ttimetransresult result;
    const bool hasdates = !dates.isEmpty(), hastimes = !times.isEmpty();
    const qsizetype m = hasdates ? dates.size() : times.size();
    std::vector<int> year(m, 0), month(m, 0), day(m, 0), hour(m, 0), minute(m, 0);
    std::vector<double> second(m, 0.0);
    qsizetype first = -1; // the row of the earliest date
    if (hasdates) {
        for (qsizetype r = 0; r < m; ++r) {
            const int err = dateformat == Tdateformat::daymonthyear
                                ? split_day_month_year(dates[r], year[r], month[r], day[r])
                                : split_year_month_day(dates[r], year[r], month[r], day[r]);
            if (err != 0 || month[r] < 1 || month[r] > 12 || day[r] < 1 || day[r] > 31) {
                result.error = QStringLiteral("Illegal date");
                return result;
            }
            // tie compares year, then month, then day. The strict comparison keeps the first of
            // equal dates.
            if (first < 0 || std::tie(year[r], month[r], day[r]) < std::tie(year[first], month[first], day[first]))
                first = r;
        }
    }
    qsizetype firsttime = -1; // the row of the earliest time on the earliest date
    if (hastimes) {
        for (qsizetype r = 0; r < m; ++r) {
            const int err = timeformat == Tdateformat::hourminsec
                                ? split_hour_min_sec(times[r], hour[r], minute[r], second[r])
                                : split_hour_min(times[r], hour[r], minute[r]);
            // Hour 24 passes, so 24:00 counts as 86400 s, the start of the next day. The negated
            // test on the seconds also refuses NaN.
            if (err != 0 || hour[r] < 0 || hour[r] > 24 || minute[r] < 0 || minute[r] > 59 || !(second[r] >= 0.0) ||
                second[r] >= 60.0) {
                result.error = QStringLiteral("Illegal time");
                return result;
            }
        }
        // A second pass is needed because the earliest date must be known before its times can be
        // compared. Without dates all rows take part.
        for (qsizetype r = 0; r < m; ++r) {
            if (hasdates && std::tie(year[r], month[r], day[r]) != std::tie(year[first], month[first], day[first]))
                continue;
            if (firsttime < 0 || std::tie(hour[r], minute[r], second[r]) <
                                     std::tie(hour[firsttime], minute[firsttime], second[firsttime]))
                firsttime = r;
        }
    }
    // z is in days and t0 in seconds. Only smallest sets t0, so with the other zero points the
    // time of day counts from midnight.
    double z = 0.0, t0 = 0.0;
    switch (zero) {
    case Tzerotime::smallest:
        if (hasdates)
            z = julianday(year[first], month[first], day[first], false);
        if (hastimes)
            t0 = 3600.0 * hour[firsttime] + 60.0 * minute[firsttime] + second[firsttime];
        break;
    case Tzerotime::firstday:
        if (hasdates)
            z = julianday(year[first], month[first], day[first], false);
        break;
    case Tzerotime::firstyear:
        if (hasdates)
            z = julianday(year[first], 1, 1, false);
        break;
    case Tzerotime::year0:
        z = julianday(0, 1, 1, false);
        break;
    case Tzerotime::julianday:
        // Subtracting this turns the day number into the Julian date: 51544 becomes 2451544.5.
        z = -2400000.5;
        break;
    }
    result.values.resize(static_cast<size_t>(m));
    for (qsizetype r = 0; r < m; ++r) {
        // Without dates d is 0 whatever z holds. s can be negative: from 1 January 18:00 to 2
        // January 06:00, with smallest as zero, d = 1 and s = -43200, which makes 12 hours or 0.5
        // days.
        const double d = hasdates ? julianday(year[r], month[r], day[r], false) - z : 0.0;
        const double s = hastimes ? 3600.0 * hour[r] + 60.0 * minute[r] + second[r] - t0 : 0.0;
        double v = 0.0;
        switch (unit) {
        case Ttimeunit::years:
            // Years have the mean Gregorian length, so the 366 days of a leap year give about
            // 1.002.
            v = (s / 86400.0 + d) / 365.2425;
            break;
        case Ttimeunit::days:
            v = s / 86400.0 + d;
            break;
        case Ttimeunit::hours:
            v = 24.0 * d + s / 3600.0;
            break;
        case Ttimeunit::minutes:
            v = 1440.0 * d + s / 60.0;
            break;
        case Ttimeunit::seconds:
            v = 86400.0 * d + s;
            break;
        }
        result.values[static_cast<size_t>(r)] = v;
    }
    return result;
}

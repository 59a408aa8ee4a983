/*
 * Tests date and time conversion from the smallest piece upward: day numbers for calendar dates,
 * then texts split into numbers, then lists of dates and times converted with a unit and a zero
 * point. The splitters return a code, 0 for success, and fill their reference arguments. The
 * conversion returns values and an error text instead. The decimal separator outlasts the call
 * that sets it, so the splitter test clears it after use.
 */
#include <gtest/gtest.h>

#include "analyses/timeseries/timetrans.h"
#include "platform/numberformat.h"

namespace {

// Peer: R, as.numeric(julian(as.Date(d), origin = as.Date("1858-11-17"))).
TEST(Julianday, MatchesR) {
    // Day 0 is 17 November 1858 and earlier dates are negative. 1 March 1900 is 15020 + 31 + 28 =
    // 15079, so 1900 has no leap day.
    const struct {
        int y, m, d, mjd;
    } cases[] = {{2014, 8, 14, 56883}, {2000, 1, 1, 51544}, {1582, 10, 15, -100840},
                 {1900, 3, 1, 15079},  {1, 1, 1, -678575},  {1858, 11, 17, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(julianday(c.y, c.m, c.d, false), c.mjd) << c.y;
    // 31 February counts as 3 March.
    EXPECT_EQ(julianday(2014, 2, 31, false), julianday(2014, 3, 3, false));
}

TEST(Splitters, PartsAndErrors) {
    int y = 0, m = 0, d = 0, h = 0, mi = 0;
    double s = 0;
    EXPECT_EQ(split_year_month_day("2014/8/14", y, m, d), 0);
    EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{2014, 8, 14}));
    EXPECT_EQ(split_day_month_year("14/8/2014", y, m, d), 0);
    EXPECT_EQ((std::tuple{y, m, d}), (std::tuple{2014, 8, 14}));
    // Codes 1 and 2 mean a missing first or second slash; 3, 4 and 5 name a bad year, month or
    // day, wherever it stands. The last part keeps surplus text, so "14/1" is a bad day in one
    // order and a bad year in the other.
    const struct {
        const char* text;
        int ymd, dmy;
    } dates[] = {{"2014", 1, 1}, {"2014/8", 2, 2}, {"x/8/14", 3, 5}, {"2014/a/14", 4, 4}, {"2014/8/14/1", 5, 3}};
    for (const auto& c : dates) {
        EXPECT_EQ(split_year_month_day(c.text, y, m, d), c.ymd) << c.text;
        EXPECT_EQ(split_day_month_year(c.text, y, m, d), c.dmy) << c.text;
    }
    EXPECT_EQ(split_hour_min("16:45", h, mi), 0);
    EXPECT_EQ(split_hour_min("1645", h, mi), 1);
    EXPECT_EQ(split_hour_min("a:45", h, mi), 2);
    EXPECT_EQ(split_hour_min("16:4.5", h, mi), 3);
    setdecimalseparator(QLatin1Char(','));
    EXPECT_EQ(split_hour_min_sec("16:45:32,76", h, mi, s), 0);
    EXPECT_DOUBLE_EQ(s, 32.76);
    EXPECT_EQ(split_hour_min_sec("16:45:32.76", h, mi, s), 5);
    setdecimalseparator(QChar());
    EXPECT_EQ(split_hour_min_sec("16:45", h, mi, s), 2);
    EXPECT_EQ(split_hour_min_sec("16:x:3", h, mi, s), 4);
}

TEST(Timetransform, ZerosUnitsAndChecks) {
    using F = Tdateformat;
    const QStringList none;
    auto r = timetransform({"2014/8/14", "2014/8/15"}, F::yearmonthday, none, F::hourminsec, Ttimeunit::days,
                           Tzerotime::firstday);
    EXPECT_EQ(r.values, (std::vector<double>{0, 1}));
    r = timetransform(none, F::yearmonthday, {"16:45", "18:15"}, F::hourmin, Ttimeunit::hours, Tzerotime::smallest);
    EXPECT_EQ(r.values, (std::vector<double>{0, 1.5}));
    // Noon adds half a day: 51544 + 2400000.5 + 0.5 = 2451545.
    r = timetransform({"2000/1/1"}, F::yearmonthday, {"12:00:00"}, F::hourminsec, Ttimeunit::days,
                      Tzerotime::julianday);
    EXPECT_EQ(r.values, (std::vector<double>{2451545}));
    r = timetransform({"1/1/2001", "1/1/2002"}, F::daymonthyear, none, F::hourmin, Ttimeunit::years,
                      Tzerotime::smallest);
    // 365 days over a mean year of 365.2425 days; the tolerance is tight enough to exclude 365.25.
    EXPECT_NEAR(r.values[1], 0.999336, 5e-7);
    // The earliest time is taken on the earliest date only.
    r = timetransform({"2014/8/15", "2014/8/14"}, F::yearmonthday, {"1:00", "6:00"}, F::hourmin, Ttimeunit::hours,
                      Tzerotime::smallest);
    // Zero is 6:00 on the 14th, so 1:00 on the 15th gives 24 + 1 - 6 = 19. The smallest time of
    // both rows, 1:00, would give 24 and 5.
    EXPECT_EQ(r.values, (std::vector<double>{19, 0}));
    // 14 August is day 226 of 2014, hence 225 whole days after 1 January.
    r = timetransform({"2014/8/14"}, F::yearmonthday, {"12:00"}, F::hourmin, Ttimeunit::minutes, Tzerotime::firstyear);
    EXPECT_EQ(r.values, (std::vector<double>{(225 * 24 + 12) * 60.0}));
    // Hour 24 is accepted, second 60 is not. 31 February passes the date check, so its empty time
    // is what gets reported.
    const struct {
        const char* date;
        const char* time;
        const char* error;
    } checks[] = {{"2014/8/14", "24:00:00", ""},
                  {"2014/8/14", "23:60:00", "Illegal time"},
                  {"2014/8/14", "23:59:60", "Illegal time"},
                  {"2014/13/14", "1:0:0", "Illegal date"},
                  {"2014/8/32", "1:0:0", "Illegal date"},
                  {"2014/8/14/1", "1:0:0", "Illegal date"},
                  {"", "1:0:0", "Illegal date"},
                  {"2014/2/31", "", "Illegal time"}};
    for (const auto& c : checks) {
        r = timetransform({c.date}, F::yearmonthday, {c.time}, F::hourminsec, Ttimeunit::seconds, Tzerotime::year0);
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << c.date << ' ' << c.time;
        // A failed conversion leaves no values, a successful one does.
        EXPECT_EQ(r.values.empty(), *c.error != 0);
    }
}

} // namespace

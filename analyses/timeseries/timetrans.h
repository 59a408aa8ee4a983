// Date and time conversion: splitting date and clock-time texts, day numbers of dates, and the
// conversion of date and time columns into decimal times from a chosen zero.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

// Split a date at its two "/" or a time at its ":" signs; 0 on success, else the number of the
// failing part (see timetrans.cpp). The seconds use the program's decimal separator.
int split_year_month_day(const QString& s, int& year, int& month, int& day);
int split_day_month_year(const QString& s, int& year, int& month, int& day);
int split_hour_min(const QString& s, int& hour, int& minute);
int split_hour_min_sec(const QString& s, int& hour, int& minute, double& second);

// The Modified Julian Date of the date at 0 h (17 November 1858 is 0); Gregorian unless julian.
int julianday(int year, int month, int day, bool julian);

enum class Tdateformat { yearmonthday, daymonthyear, hourmin, hourminsec };
enum class Ttimeunit { years, days, hours, minutes, seconds };
enum class Tzerotime { smallest, firstday, firstyear, year0, julianday };

struct Ttimetransresult {
    QString error; // empty on success
    std::vector<double> values;
};

// Converts the rows of the date column and/or the time column (either list may be empty when that
// column is absent; present lists have the same length).
Ttimetransresult timetransform(const QStringList& dates, Tdateformat dateformat, const QStringList& times,
                               Tdateformat timeformat, Ttimeunit unit, Tzerotime zero);

/*
 * Turns an axis range into round tick positions, gives the ticks labels that tell neighbours
 * apart, and holds the default palette. axisticks runs niceticks first and divides the range by
 * steps of its own only when none of those ticks lands inside it. Both build the step as a power
 * of ten times one of seven round mantissas. Results come back through reference parameters, so a
 * caller has to look at failed or the returned bool before using them. distinctlabels leaves the
 * number format to its callback and only decides how many extra digits to ask for.
 */
#include "graphics/graphticks.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "graphics/graphformat.h"

void defaultcolors(TAlphaColor (&table)[24]) {
    static const TAlphaColor palette[24] = {0xFF000000, 0xFFFF0000, 0xFF0000FF, 0xFF008000, 0xFF00FFFF, 0xFF800080,
                                            0xFF00FF00, 0xFF808000, 0xFF800000, 0xFFFF00FF, 0xFF000080, 0xFF008080,
                                            0xFFFFFF00, 0xFF808080, 0xFF87CEEB, 0xFFC0C0C0, 0xFFFFA500, 0xFFA52A2A,
                                            0xFFFFC0CB, 0xFF20B2AA, 0xFFA9A9A9, 0xFF8B0000, 0xFF006400, 0xFFD2B48C};
    for (int i = 0; i < 24; ++i)
        table[i] = palette[i];
}

void niceticks(int n, double& first, double& step, double& last, int& failed, int& decimals, double min, double max,
               bool& exponent) {
    failed = 1;
    if (min > max || n <= 1)
        return;
    // A range that is not finite cannot be divided (the mantissa loop would not end).
    if (!std::isfinite(min) || !std::isfinite(max))
        return;
    const int k = n - 1;
    const double a = max == 0 ? 1 : std::fabs(max);
    // Too narrow a range is stretched to reach 0, so that the step cannot become zero: 5 .. 5
    // turns into 0 .. 5, -5 .. -5 into -5 .. 0, and 0 .. 0 into 0 .. 1.
    if ((max - min) / a <= 5e-6) {
        if (max < 0)
            max = 0;
        else if (max > 0)
            min = 0;
        else
            max = 1;
    }
    const double raw = (max - min) / k;
    // Nor can a span beyond the largest double, or a step below the smallest one.
    if (!std::isfinite(raw) || raw <= 0)
        return;
    failed = 0;
    double w = raw;
    while (w >= 10)
        w /= 10;
    while (w < 1)
        w *= 10;
    static const double mantissas[7] = {1, 1.5, 2, 2.5, 5, 7.5, 10};
    double chosen = 10;
    // w is the mantissa of raw, from 1 to below 10. The first table value that reaches it wins,
    // with 1e-4 allowed for rounding: for 12 .. 47 and n = 6, raw is 7 and the step becomes 7.5.
    for (double m : mantissas)
        if (m >= w - 1e-4) {
            chosen = m;
            break;
        }
    step = raw * chosen / w;
    const double span = step * k;
    // The ticks are centred on the range and then shifted to a multiple of step. c is the centred
    // start in steps plus a half, so truncating it rounds: for 12 .. 47 it is 1.93, D is 1, and
    // the ticks run from 7.5 to 45. Truncation goes upwards below zero, hence the extra 1 taken
    // off there.
    const double c = ((min + max - span) / step + 1) * 0.5;
    double D = std::trunc(c - 1e-4);
    if (c < 0)
        D -= 1;
    first = D * step;
    // If ticks counted from 0 already cover a range that is not negative, they start at 0; the
    // block below mirrors this for ranges that end at or below 0.
    if (min >= 0 && span >= max)
        first = 0;
    last = first + span;
    if (max <= 0 && -min <= span) {
        last = 0;
        first = -span;
    }
    decimals = 0;
    exponent = false;
    bool seenexp = false, clear = false;
    double F = std::fabs(first) < 1e-20 ? 0 : first;
    while (F < last) {
        if (F >= min && F <= max) {
            // A tick within 1e-15 of zero, or within rounding of it (a millionth of a step), is
            // zero; with steps below 1e-15, only its label is, so that the ticks still move on.
            double value = F;
            if (std::fabs(F) < 1e-15 || std::fabs(F) < step * 1e-6) {
                value = 0;
                if (step >= 1e-15)
                    F = 0;
            }
            const std::string label = fmtg(value, 4, 2);
            const size_t sep = label.find('.');
            const size_t e = label.find('E');
            int d = 0;
            if (sep != std::string::npos)
                d = static_cast<int>((e != std::string::npos ? e : label.size()) - sep - 1);
            if (d > decimals)
                decimals = d;
            if (e != std::string::npos) {
                exponent = true;
                // Remembered so that a plain label coming after one with an exponent switches
                // exponent off again at the end.
                seenexp = true;
            } else if (seenexp)
                clear = true;
        }
        F += step;
    }
    if (clear)
        exponent = false;
}

bool axisticks(int n, double start, double end, double& first, double& step, double& last, int& decimals,
               bool& exponent) {
    int failed = 1;
    niceticks(n, first, step, last, failed, decimals, start, end, exponent);
    if (failed != 0 || !(step > 0))
        return false;
    for (double t = first; t < last; t += step)
        if (t >= start && t <= end)
            return true;
    // n - 1 cannot be 0 here, because niceticks has failed for n <= 1. A range of zero width keeps
    // the widened ticks.
    const double raw = (end - start) / (n - 1);
    if (!(raw > 0) || !std::isfinite(raw))
        return true;
    const double unit = std::pow(10.0, std::floor(std::log10(raw)));
    double chosen = 10;
    for (double m : {1.0, 1.5, 2.0, 2.5, 5.0, 7.5, 10.0})
        if (m >= raw / unit - 1e-4) {
            chosen = m;
            break;
        }
    step = chosen * unit;
    first = std::ceil(start / step) * step;
    // The extra half step keeps the last tick inside loops that run while t < last, despite
    // rounding. For 1000.0003 .. 1000.0045 and n = 6 the step is 0.001, first is 1000.001 and last
    // is 1000.0045, so 1000.004 is still reached.
    last = std::floor(end / step) * step + step / 2;
    decimals = 0;
    exponent = false;
    // With few ticks asked for, the range may hold no multiple of step; first then lies beyond
    // last.
    return first < last;
}

std::vector<std::string> distinctlabels(const std::vector<double>& values, double step,
                                        const std::function<std::string(double, int)>& format) {
    std::vector<std::string> labels(values.size());
    const auto write = [&](int extra) {
        for (size_t i = 0; i < values.size(); ++i)
            labels[i] = format(values[i], extra);
    };
    const auto apart = [&] {
        for (size_t i = 1; i < labels.size(); ++i)
            if (labels[i] == labels[i - 1] && values[i] != values[i - 1])
                return false;
        return true;
    };
    const auto close = [&] {
        // Written as a negated <= so that a NaN difference counts as not close.
        for (size_t i = 0; i < labels.size(); ++i)
            if (!(std::fabs(std::strtod(labels[i].c_str(), nullptr) - values[i]) <= step / 100))
                return false;
        return true;
    };
    write(0);
    // If format wrote whole numbers plus extra decimals, 1.25, 1.5 and 1.75 would read 1, 2, 2;
    // one digit tells them apart but is 0.05 off, so the inner loop goes on to two. It shares
    // extra with the outer loop, which caps both at 17, the digits that identify a double.
    for (int extra = 1; extra <= 17 && !apart(); ++extra) {
        write(extra);
        while (extra < 17 && apart() && !close())
            write(++extra);
    }
    return labels;
}

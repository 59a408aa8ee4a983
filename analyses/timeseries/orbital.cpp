/*
 * Loads a stretch of orbital elements from a text file into blocks of 100 records, then gives the
 * elements at a requested time, straight from a record or by polynomial interpolation. transbin
 * builds the table and sets the step; telor reads it and remembers its last time, nodes and
 * blocks. transbin neither sets ddate_itdebut nor clears that memory, so after a new table the
 * index must match it and resettelor must be called. Loading errors come back as text, times
 * outside the table as NaN.
 */
#include "analyses/timeseries/orbital.h"

#include <cmath>
#include <fstream>
#include <limits>

#include "analyses/timeseries/neville.h"
#include "platform/numberformat.h"

namespace {

// Fills table positions without a record and answers times outside the table; being unequal even
// to itself, it also makes the first comparison with telor_ttprev fail.
constexpr double notanumber = std::numeric_limits<double>::quiet_NaN();

// The next 2 kyr of the solution: the built-in future block holds the record t = 0 (taken from
// the file) and these. The interpolation of times up to 0 reaches no further record.
constexpr double futurerecords[2][4] = {
    {1, 0.0162751971497717, 0.4068337899307937, 2.098560774622779},
    {2, 0.01585014989173078, 0.4046314303285188, 2.397656662447144},
};
constexpr int futurecount = 3; // positions 1 .. 3 of block 0 hold records

// Reads the four numbers of a record line; false when the line holds anything else.
bool parserecord(const std::string& line, double rec[4]) {
    size_t pos = 0;
    int count = 0;
    // The file is opened in binary mode, so a CR before the line end stays in the text and has to
    // count as blank.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (true) {
        while (pos < line.size() && blank(line[pos]))
            ++pos;
        if (pos >= line.size())
            break;
        size_t end = pos;
        while (end < line.size() && !blank(line[end]))
            ++end;
        if (count == 4 || !parsedecimalascii(line.data() + pos, end - pos, rec[count]))
            return false;
        ++count;
        pos = end;
    }
    return count == 4;
}

std::string linetext(int64_t line) { return "Orbital file line " + std::to_string(line); }

} // namespace

std::string Torbitalreader::transbin(const std::string& filename, double t1, double t2) {
    // Whole kyr widened by 100, then block numbers. For t1 = -2 and t2 = 0, k1 = -2100 and k2 =
    // 100, so blocks -21 to -1 come from the file, the built-in one follows, and h = 21 + 1 + 1 =
    // 23 with the header slot.
    const int64_t k1 = static_cast<int64_t>(std::floor(1000.0 * t1)) - 100;
    const int64_t k2 = static_cast<int64_t>(std::trunc(t2)) * 1000 + 100;
    const int64_t oldest = k1 / 100;
    const int64_t newest = k2 < 0 ? k2 / 100 - 1 : -1;
    const bool future = k2 > 0;
    const int fileblocks = static_cast<int>(newest - oldest + 1);
    const int h = fileblocks + (future ? 1 : 0) + 1;
    if (numslots == h && at(h, 1, 1) >= t1 && t2 >= at(h, 1, 2)) {
        ddate_pas = at(h, 1, 3);
        return {};
    }
    std::ifstream file;
    if (!filename.empty())
        file.open(filename, std::ios::in | std::ios::binary);
    if (filename.empty() || !file.is_open())
        return "La04 orbital file not found";

    // The new table is filled apart from binfile and moved in only at the end, so an error return
    // midway leaves the kept one usable.
    std::vector<double> table(static_cast<size_t>(h) * columns * blocksize, notanumber);
    const auto cell = [&table](int slot, int column, int position) -> double& {
        return table[index(slot, column, position)];
    };
    std::string line;
    int64_t lineno = 0;
    const auto nextline = [&]() -> bool {
        if (!std::getline(file, line))
            return false;
        ++lineno;
        return true;
    };
    const auto endsearly = [&lineno] {
        return "Orbital file ends at line " + std::to_string(lineno) + ", before the records needed";
    };
    // A record line: four numbers, the time 1 kyr earlier than the line before.
    double rec[4];
    const auto readrecord = [&]() -> std::string {
        if (!nextline())
            return endsearly();
        ++linesread;
        if (!parserecord(line, rec))
            return linetext(lineno) + ": four numbers expected";
        const int64_t expected = -(lineno - 2);
        if (std::fabs(rec[0] - static_cast<double>(expected)) > 1e-6)
            return linetext(lineno) + ": time should be " + std::to_string(expected) + " kyr";
        return {};
    };
    double step = ddate_pas;
    const auto store = [&](int slot, int position, const double r[4]) {
        cell(slot, 1, position) = r[0];
        cell(slot, 2, position) = r[1];
        cell(slot, 3, position) = r[2];
        // The angle is kept as cosine and sine because both stay smooth where an angle jumps by a
        // full turn, which a polynomial could not follow.
        cell(slot, 4, position) = std::cos(r[3]);
        cell(slot, 5, position) = std::sin(r[3]);
    };
    const auto setstep = [&](int slot) { step = 1000.0 * std::fabs(cell(slot, 1, 2) - cell(slot, 1, 1)); };

    if (!nextline())
        return endsearly();
    // The first record is always checked; the records down to k2 + 1 kyr are skipped.
    if (std::string err = readrecord(); !err.empty())
        return err;
    const double first[4] = {rec[0], rec[1], rec[2], rec[3]};
    const int64_t skip = k2 < 0 ? -k2 : 0;
    // Skipped lines are counted but not parsed: for k2 = -900, 899 lines pass and the next record
    // must read -900 kyr.
    for (int64_t i = 1; i < skip; ++i)
        if (!nextline())
            return endsearly();
    bool haverecord = skip == 0; // rec holds the first record still to store
    for (int64_t o = newest; o >= oldest; --o) {
        const int slot = static_cast<int>(o - oldest + 1);
        // The file runs back in time, so slots and positions are filled from the end and time
        // rises with the position inside a block.
        for (int r = 1; r <= blocksize; ++r) {
            if (haverecord)
                haverecord = false;
            else if (std::string err = readrecord(); !err.empty())
                return err;
            store(slot, blocksize + 1 - r, rec);
        }
        setstep(slot);
    }
    if (future) {
        const int slot = fileblocks + 1;
        store(slot, 1, first);
        for (int r = 2; r <= futurecount; ++r)
            store(slot, r, futurerecords[r - 2]);
        setstep(slot);
    }
    cell(h, 1, 1) = t1;
    cell(h, 1, 2) = t2;
    cell(h, 1, 3) = step;
    binfile = std::move(table);
    numslots = h;
    futureblock = future;
    ddate_pas = step;
    return {};
}

// Eight neighbouring records touch at most two blocks, so one refill copies no more than two. A
// cached block is recognised by its slot number alone, not by its contents.
int Torbitalreader::listableau(int slot) {
    for (int c = 0; c < 2; ++c)
        if (telor_nreccour[c] == slot) {
            telor_ncour = c;
            return c;
        }
    const int c = telor_ncour == 0 ? 1 : 0; // the cache slot not used last
    const size_t n = static_cast<size_t>(columns) * blocksize;
    std::copy_n(binfile.begin() + static_cast<std::ptrdiff_t>(index(slot, 1, 1)), n,
                telor_Taux.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(c) * n));
    telor_nreccour[c] = slot;
    telor_ncour = c;
    ++cachecopies;
    return c;
}

// Gathers records g - 3 to g + 4, counted from 0; for g = 198 these are 195 to 202, that is
// positions 95 to 99 of slot 2 and 0 to 2 of slot 3. The caller must keep this whole range inside
// the table.
void Torbitalreader::remplistableau(int64_t g) {
    const size_t n = static_cast<size_t>(columns) * blocksize;
    const int lastblock = numslots - 1;
    for (int k = 0; k < 8; ++k) {
        const int64_t idx = g - 3 + k;
        const int slot = static_cast<int>(idx / blocksize) + 1, pos = static_cast<int>(idx % blocksize);
        if (futureblock && slot == lastblock && pos >= futurecount)
            ++futurereads;
        const double* block = telor_Taux.data() + static_cast<size_t>(listableau(slot)) * n;
        telor_ta[k] = block[pos] * 1000.0;
        for (int q = 0; q < 4; ++q)
            telor_ya[q][k] = block[static_cast<size_t>(q + 1) * blocksize + static_cast<size_t>(pos)];
    }
}

void Torbitalreader::telor(double elements[4], double t) {
    if (telor_firstcall) {
        telor_ttprev = notanumber;
        telor_ittprev = std::numeric_limits<int64_t>::min();
        telor_nreccour[0] = telor_nreccour[1] = -1;
        telor_ncour = 0;
        telor_Taux.assign(2 * static_cast<size_t>(columns) * blocksize, notanumber);
        telor_firstcall = false;
    }
    const double u = t / ddate_pas;
    if (u == telor_ttprev) {
        std::copy_n(telor_prev, 4, elements);
        return;
    }
    telor_ttprev = u;
    const double rowd = std::floor(u);
    const int64_t row = static_cast<int64_t>(rowd);
    const int64_t j = row - ddate_itdebut;
    const int64_t records = static_cast<int64_t>(numslots - 1) * blocksize;
    // Interpolation needs 3 records before j and 4 after it: with 23 slots there are 2200 records,
    // and j may run from 3 to 2195. A time on a record needs no neighbours.
    const bool exact = rowd == u;
    // The record itself when t falls on one; else the 8 records around t.
    if (!std::isfinite(u) || j < (exact ? 0 : 3) || j >= (exact ? records : records - 4)) {
        std::fill_n(telor_prev, 4, notanumber);
    } else if (exact) {
        const int slot = static_cast<int>(j / blocksize) + 1, pos = static_cast<int>(j % blocksize) + 1;
        for (int q = 0; q < 4; ++q)
            telor_prev[q] = at(slot, q + 2, pos);
    } else {
        // Times within the same step share their nodes, so these are gathered again only when the
        // row changes.
        if (row != telor_ittprev) {
            remplistableau(j);
            telor_ittprev = row;
        }
        for (int q = 0; q < 4; ++q) {
            double err = 0.0;
            telor_prev[q] = neville(
                telor_ta, telor_ya[q], 8, t, [](double den) { return den == 0.0 ? 1e-7 : den; }, err);
        }
    }
    std::copy_n(telor_prev, 4, elements);
}

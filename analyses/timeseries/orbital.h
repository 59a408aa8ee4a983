// The orbital solution reader: loads from the orbital file (a header line, then one record per
// line, "time(kyr) eccentricity obliquity perihelion-longitude", from t = 0 back in 1-kyr steps)
// the stretch a request needs in blocks of 100 records, keeps it for later requests, and
// interpolates the elements at any time before the present with an 8-point polynomial.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Torbitalreader {
public:
    static constexpr int blocksize = 100, columns = 5;

    // Makes the table cover t1 .. t2 (myr, t1 <= t2 <= 0). Empty on success (or when the kept
    // table serves); otherwise the message, the kept table left as it was.
    std::string transbin(const std::string& filename, double t1, double t2);

    // Step between records in years, and the step index of the first record of slot 1.
    double ddate_pas = 1000.0;
    int64_t ddate_itdebut = 0;
    // Makes the next telor forget its previous time, nodes and cache.
    void resettelor() { telor_firstcall = true; }
    // Eccentricity, obliquity, cos and sin of the perihelion longitude at t (years).
    void telor(double elements[4], double t);

    // Number of slots of the kept table (blocks + header), 0 when none is kept.
    int numbinfile() const { return numslots; }
    // Table value of a slot 1 .. numbinfile, column 1 .. 5, position 1 .. 100.
    double at(int slot, int column, int position) const { return binfile[index(slot, column, position)]; }
    // Number of record lines read from files so far, and block copies into the cache.
    int64_t linesread = 0, cachecopies = 0;
    // Future (built-in) records read by telor; only records 0 .. 2 kyr exist.
    int64_t futurereads = 0;

private:
    static size_t index(int slot, int column, int position) {
        return (static_cast<size_t>(slot - 1) * columns + static_cast<size_t>(column - 1)) * blocksize +
               static_cast<size_t>(position - 1);
    }
    std::vector<double> binfile;
    int numslots = 0;
    bool futureblock = false; // the last block slot is the built-in block 0

    bool telor_firstcall = true;
    double telor_ttprev = 0.0;
    int64_t telor_ittprev = 0;
    double telor_prev[4] = {0, 0, 0, 0};
    // The two-block cache: table slot held by each cache slot (-1 none), and the slot used last.
    std::vector<double> telor_Taux;
    int telor_nreccour[2] = {-1, -1};
    int telor_ncour = 0;
    double telor_ta[8] = {}, telor_ya[4][8] = {};
    bool telor_exact = false; // the previous time fell on a record
    // The cache slot (0 or 1) holding table slot `slot`, copied in when not already there.
    int listableau(int slot);
    // Node value k (0 .. 7) gathered around record index g of the table.
    void remplistableau(int64_t g);
};

#pragma once
// Small presence/absence fixtures for the unitary associations engine.

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analyses/stratigraphy/unitary.h"

// One section: its name and its samples from the top down, each a string of '0'/'1' per taxon
// ('?' for a missing cell). Samples are named section name + number from 1.
struct Tsec {
    std::string name;
    std::vector<std::string> rows;
};

inline TuaInput uainput(const std::vector<Tsec>& secs, std::vector<std::string> taxa = {}) {
    TuaInput in;
    const int n = static_cast<int>(secs.at(0).rows.at(0).size());
    in.numcolumns = n;
    in.numgroups = 1;
    if (taxa.empty())
        for (int j = 1; j <= n; ++j)
            taxa.push_back(std::string("t").append(std::to_string(j)));
    in.colnames = taxa;
    in.arr.push_back(TarrayD(n + 1, 0));
    in.group1nums.push_back(0);
    for (size_t s = 0; s < secs.size(); ++s) {
        in.group1names.push_back(secs[s].name);
        in.sectionchecked.push_back(true);
        for (size_t r = 0; r < secs[s].rows.size(); ++r) {
            TarrayD row(n + 1, 0);
            for (int j = 1; j <= n; ++j) {
                const char c = secs[s].rows[r][j - 1];
                row[j] = c == '?' ? MISSING : c - '0';
            }
            in.arr.push_back(row);
            in.group1nums.push_back(static_cast<int>(s) + 1);
            in.rownames.push_back(secs[s].name + std::to_string(r + 1));
        }
    }
    in.numrows = static_cast<int>(in.rownames.size());
    return in;
}

// Taxon numbers of a set, for readable expectations.
inline std::vector<int> members(const setofbyte16& s, int n) {
    std::vector<int> v;
    for (int t = 1; t <= n; ++t)
        if (inbigset(t, s))
            v.push_back(t);
    return v;
}

// An engine that records its messages and progress texts.
struct Tuarun {
    Tunitary ua;
    std::vector<std::string> messages, statuses;
    Tuarun() {
        ua.cb.message = [this](const std::string& s) { messages.push_back(s); };
        ua.cb.status = [this](const std::string& s) { statuses.push_back(s); };
    }
};

// Random presence/absence data: every taxon has a true range on a scale of 2 * samples positions;
// each section samples `samples` distinct positions (top = highest), a taxon is present at a
// sample inside its range with probability 0.8, and anywhere with probability `noise`. With
// markerbed set, one bed at the middle of the scale is entered in the marker table of every
// section (below the last sample above it). A span below 1 limits the length of the true ranges to
// that fraction of the scale.
inline TuaInput uarandom(unsigned seed, int taxa, int sections, int samples, double noise = 0.03,
                         bool markerbed = false, double span = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(0, 1);
    const int scale = 2 * samples;
    std::vector<std::pair<int, int>> range(taxa + 1);
    for (int t = 1; t <= taxa; ++t) {
        const int a = static_cast<int>(u(rng) * scale), b = static_cast<int>(u(rng) * scale);
        if (span < 1)
            range[t] = {a, std::min(scale - 1, a + static_cast<int>(b * span))};
        else
            range[t] = {std::min(a, b), std::max(a, b)};
    }
    std::vector<Tsec> secs;
    std::vector<std::vector<std::string>> beds;
    for (int s = 0; s < sections; ++s) {
        std::vector<int> pos(scale);
        for (int k = 0; k < scale; ++k)
            pos[k] = k;
        std::shuffle(pos.begin(), pos.end(), rng);
        pos.resize(samples);
        std::sort(pos.rbegin(), pos.rend());
        Tsec sec{std::string("S").append(std::to_string(s + 1)), {}};
        if (markerbed) {
            int above = 0;
            while (above < samples && pos[above] >= samples)
                ++above;
            const std::string name = sec.name + std::to_string(above > 0 ? above : 1);
            beds.push_back(above > 0 ? std::vector<std::string>{"", name, "bed"}
                                     : std::vector<std::string>{name, "", "bed"});
        }
        for (int p : pos) {
            std::string row(taxa, '0');
            for (int t = 1; t <= taxa; ++t)
                if ((p >= range[t].first && p <= range[t].second && u(rng) < 0.8) || u(rng) < noise)
                    row[t - 1] = '1';
            sec.rows.push_back(row);
        }
        secs.push_back(sec);
    }
    TuaInput in = uainput(secs);
    in.markerrows = beds;
    return in;
}

// Marker beds shared by every section: `sections` sections of beds + 1 samples, bed k lying between
// samples k and k + 1 of every section and entered once per section, by the sample above or the
// sample below it (drawn at random), or with `bothsamples` twice, by each of them. Every taxon has a range of samples,
// overlapping those of others, inside which each section holds it with probability 0.6 (and at one sample at least).
inline TuaInput uamarkerbeds(unsigned seed, int sections, int beds, int taxa, bool bothsamples = false) {
    std::mt19937 rng(seed);
    const int samples = beds + 1;
    std::uniform_int_distribution<int> place(0, samples - 1);
    std::uniform_real_distribution<double> u(0, 1);
    std::vector<std::pair<int, int>> range(taxa + 1);
    for (int t = 1; t <= taxa; ++t) {
        const int a = place(rng), b = place(rng);
        range[t] = {std::min(a, b), std::max(a, b)};
    }
    std::vector<Tsec> secs;
    std::vector<std::vector<std::string>> rows;
    for (int s = 0; s < sections; ++s) {
        Tsec sec{"S" + std::to_string(s + 1) + "_", std::vector<std::string>(samples, std::string(taxa, '0'))};
        for (int t = 1; t <= taxa; ++t) {
            const auto [a, b] = range[t];
            bool any = false;
            for (int k = a; k <= b; ++k)
                if (u(rng) < 0.6)
                    sec.rows[k][t - 1] = '1', any = true;
            if (!any)
                sec.rows[a + static_cast<int>(rng() % (b - a + 1))][t - 1] = '1';
        }
        for (int k = 1; k <= beds; ++k) {
            const std::string bed = "bed " + std::to_string(k);
            const bool above = rng() % 2;
            if (above || bothsamples)
                rows.push_back({"", sec.name + std::to_string(k), bed});
            if (!above || bothsamples)
                rows.push_back({sec.name + std::to_string(k + 1), "", bed});
        }
        secs.push_back(sec);
    }
    TuaInput in = uainput(secs);
    in.markerrows = rows;
    return in;
}

#pragma once
// Small presence/absence fixtures for the unitary associations engine.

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

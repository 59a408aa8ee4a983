/*
 * Hands out references to six numbered group fields through tables of member addresses, so callers
 * write to the record itself, and copies out a column's non-missing values.
 */
#include "numlib/records.h"

TStringList& Tmyarray::groupnames(int k) {
    TStringList* lists[] = {&group1names, &group2names, &group3names, &group4names, &group5names, &group6names};
    // k must be 1..6, since nothing checks it: k = 3 reads entry 2.
    return *lists[k - 1];
}

TarrayI& Tmyarray::groupnums(int k) {
    TarrayI* arrays[] = {&group1nums, &group2nums, &group3nums, &group4nums, &group5nums, &group6nums};
    return *arrays[k - 1];
}

int32_t& Tmyarray::numgroupsk(int k) {
    int32_t* counts[] = {&numgroups1, &numgroups2, &numgroups3, &numgroups4, &numgroups5, &numgroups6};
    return *counts[k - 1];
}

std::string& Tmyarray::groupname(int k) {
    std::string* names[] = {&group1name, &group2name, &group3name, &group4name, &group5name, &group6name};
    return *names[k - 1];
}

TarrayD presentvalues(const Tcolumn& column) {
    // Slot 0 is filler, so a column without values gives size 1.
    TarrayD v(1, 0.0);
    for (size_t i = 1; i < column.vec.size(); ++i)
        if (column.vec[i] != MISSING)
            v.push_back(column.vec[i]);
    return v;
}

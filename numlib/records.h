// The records through which the main window hands selected data to the analyses.
#pragma once

#include <memory>

#include "numlib/types.h"

// The selected block as a matrix (rows are samples, columns variables).
struct Tmyarray {
    TarrayDD arr;
    TStringList rownames, rowsymbols;
    TStringList colnames, datatypes;
    TStringList group1names, group2names, group3names, group4names, group5names, group6names;
    TarrayI group1nums, group2nums, group3nums, group4nums, group5nums, group6nums;
    TarrayI datacolnums;
    TarrayCol rowcolors;
    int32_t firstrow = 0, firstcol = 0, numrows = 0, numcolumns = 0;
    int32_t numgroups = 0;
    int32_t numgroups1 = 0, numgroups2 = 0, numgroups3 = 0, numgroups4 = 0, numgroups5 = 0, numgroups6 = 0;
    std::string group1name, group2name, group3name, group4name, group5name, group6name;

    // Group column k = 1..6 by number.
    TStringList& groupnames(int k);
    TarrayI& groupnums(int k);
    int32_t& numgroupsk(int k);
    std::string& groupname(int k);
};
using TmyarrayP = std::unique_ptr<Tmyarray>;

// One selected column.
struct Tcolumn {
    std::string name, datatype;
    int32_t colnum = 0;
    int32_t firstrow = 0;
    int32_t nall = 0;
    int32_t n = 0;
    TarrayD vec;         // 1..nall; empty for a "String" column
    TStringList strings; // "String" columns only: the nall raw texts
};
using TcolumnP = std::unique_ptr<Tcolumn>;

// The selected columns one by one.
struct Tcolumns {
    std::vector<TcolumnP> columnlist; // indexed from 0
    TStringList rownames, rowsymbols;
    TStringList group1names, group2names;
    TarrayI group1nums, group2nums;
    TarrayCol rowcolors;
    int32_t firstrow = 0, firstcol = 0, numrows = 0;
    int32_t numcolumns = 0;
    int32_t numgroups = 0, numgroups1 = 0, numgroups2 = 0;
};
using TcolumnsP = std::unique_ptr<Tcolumns>;

inline void freearray(TmyarrayP& arr) { arr.reset(); }
inline void freecolumns(TcolumnsP& columns) { columns.reset(); }

// The values of a column that are not missing, from index 1.
TarrayD presentvalues(const Tcolumn& column);

#pragma once
// Taxon sets of the unitary associations method: members 1..4095 of a setofbyte16, worked on
// block by block (16 blocks of 256 members).

#include "numlib/stats.h"

bool equalset(const setofbyte16& a, const setofbyte16& b);
// True when a - b is empty, that is a is a subset of b.
bool emptydiff(const setofbyte16& a, const setofbyte16& b);
// Same meaning as emptydiff.
bool setsetin(const setofbyte16& a, const setofbyte16& b);
// c := a intersect b (c may be a or b).
void intersect(setofbyte16& c, const setofbyte16& a, const setofbyte16& b);
void subtractfrom(setofbyte16& s, int i);
// s := s union a.
void addtoset(setofbyte16& s, const setofbyte16& a);
// c := a union b.
void addsets(setofbyte16& c, const setofbyte16& a, const setofbyte16& b);
// c := a - b.
void subtractsets(setofbyte16& c, const setofbyte16& a, const setofbyte16& b);
bool empty(const setofbyte16& a);
// Number of members of s among 1..n.
int countset(const setofbyte16& s, int n);
// Number of members that a and b share.
int countshared(const setofbyte16& a, const setofbyte16& b);

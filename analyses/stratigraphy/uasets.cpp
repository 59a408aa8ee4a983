/*
 * Set algebra on taxon sets, worked through the 16 blocks one at a time. Each result block depends
 * only on the same block of the operands, which is why a target may also be an operand. The tests
 * that return bool stop at the first block that settles the answer.
 */
#include "analyses/stratigraphy/uasets.h"

bool equalset(const setofbyte16& a, const setofbyte16& b) {
    for (int k = 0; k < 16; ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

bool emptydiff(const setofbyte16& a, const setofbyte16& b) {
    for (int k = 0; k < 16; ++k)
        if ((a[k] & ~b[k]).any())
            return false;
    return true;
}

bool setsetin(const setofbyte16& a, const setofbyte16& b) { return emptydiff(a, b); }

void intersect(setofbyte16& c, const setofbyte16& a, const setofbyte16& b) {
    for (int k = 0; k < 16; ++k)
        c[k] = a[k] & b[k];
}

void subtractfrom(setofbyte16& s, int i) {
    if (i >= 0 && i < 4096)
        s[i / 256].reset(i % 256);
}

void addtoset(setofbyte16& s, const setofbyte16& a) {
    for (int k = 0; k < 16; ++k)
        s[k] |= a[k];
}

void addsets(setofbyte16& c, const setofbyte16& a, const setofbyte16& b) {
    for (int k = 0; k < 16; ++k)
        c[k] = a[k] | b[k];
}

void subtractsets(setofbyte16& c, const setofbyte16& a, const setofbyte16& b) {
    for (int k = 0; k < 16; ++k)
        c[k] = a[k] & ~b[k];
}

bool empty(const setofbyte16& a) {
    for (int k = 0; k < 16; ++k)
        if (a[k].any())
            return false;
    return true;
}

// Blocks lying wholly within 0..n are counted at once and the rest bit by bit: for n = 300 that is
// block 0, then bits 256 to 300. Bit 0 is not a member, so it is taken off again.
int countset(const setofbyte16& s, int n) {
    int c = 0;
    const int full = std::min(n + 1, 4096) / 256;
    for (int k = 0; k < full; ++k)
        c += static_cast<int>(s[k].count());
    for (int i = full * 256; i <= n && i < 4096; ++i)
        c += s[i / 256].test(i % 256) ? 1 : 0;
    return c - (s[0].test(0) ? 1 : 0);
}

int countshared(const setofbyte16& a, const setofbyte16& b) {
    int c = 0;
    for (int k = 0; k < 16; ++k)
        c += static_cast<int>((a[k] & b[k]).count());
    return c;
}

// A synthetic orbital solution file: smooth elements at 1-kyr steps from t = 0 back, whose t = 0
// record is the present of the built-in future block.
#pragma once

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

#include <QDir>
#include <QTemporaryDir>

struct Tsyntheticorbit {
    static constexpr double e0 = 0.01670236225492288, eps0 = 0.4090928042223415, pibar0 = 1.796256991128036;
    static constexpr double twopi = 6.283185307179586;
    // The elements at t kyr (t <= 0), perihelion longitude unwrapped.
    static double ecc(double t) { return e0 + 0.01 * std::sin(twopi * t / 400.0); }
    static double obl(double t) { return eps0 + 0.01 * std::sin(twopi * t / 41.0); }
    static double peri(double t) { return pibar0 + twopi * t / 23.0; }
};

// Writes records 0 .. -(records - 1) kyr into dir/name; returns the path.
inline std::string writeorbitalfile(const QTemporaryDir& dir, const char* name, long records) {
    const std::string path = QDir(dir.path()).filePath(QString::fromLatin1(name)).toStdString();
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("t(kyr) e obliquity perihelion\n", f);
    for (long k = 0; k < records; ++k) {
        const double t = -static_cast<double>(k);
        double p = std::fmod(Tsyntheticorbit::peri(t), Tsyntheticorbit::twopi);
        if (p < 0)
            p += Tsyntheticorbit::twopi;
        if (k == 0)
            p = Tsyntheticorbit::pibar0;
        std::fprintf(f, "%.1f %.17g %.17g %.17g\n", t, Tsyntheticorbit::ecc(t), Tsyntheticorbit::obl(t), p);
    }
    std::fclose(f);
    return path;
}

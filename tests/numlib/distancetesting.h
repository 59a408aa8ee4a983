// Small helpers shared by the tests of the distance routines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numlib/messages.h"
#include "numlib/types.h"

namespace distancetesting {

using Rows = std::vector<std::vector<double>>;
using Distfn = void (*)(const TarrayDD&, TarrayDD&, int, int, int&, bool);

// A 1-based data matrix from rows.
inline TarrayDD matrix(const Rows& rows) {
    // The first row sets the column count, so later rows need at least as many values; no rows
    // give 0 by 0.
    const int nr = static_cast<int>(rows.size()), nc = nr ? static_cast<int>(rows[0].size()) : 0;
    TarrayDD m = makematrix(nr, nc);
    for (int i = 0; i < nr; ++i)
        for (int c = 0; c < nc; ++c)
            m[i + 1][c + 1] = rows[i][c];
    return m;
}

// Records the library's messages while alive.
struct Messages {
    std::vector<std::string> seen;
    TnlMessageHandler old;
    Messages() {
        // The handler captures this object's address, so the object must not be copied or moved
        // while installed.
        old = setnlmessagehandler([this](const std::string& s) { seen.push_back(s); });
    }
    // Putting the previous handler back lets these objects nest, the innermost destroyed first.
    ~Messages() { setnlmessagehandler(old); }
};

inline void expectmatrix(const TarrayDD& d, const Rows& want, double tol) {
    const int n = static_cast<int>(want.size());
    // Index 0 is not compared, so 3 wanted rows need size 4. A mismatch ends only this function;
    // the calling test goes on.
    ASSERT_EQ(static_cast<int>(d.size()), n + 1);
    for (int i = 1; i <= n; ++i) {
        ASSERT_EQ(static_cast<int>(d[i].size()), n + 1);
        for (int j = 1; j <= n; ++j)
            EXPECT_NEAR(d[i][j], want[i - 1][j - 1], tol) << "entry " << i << "," << j;
    }
}

} // namespace distancetesting

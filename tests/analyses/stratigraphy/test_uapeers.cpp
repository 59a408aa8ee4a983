// Unitary associations: the graph steps against networkx on random data (python3-networkx;
// the test is skipped where it is not installed).

#include <cstdio>
#include <fstream>

#include <gtest/gtest.h>

#include "tests/analyses/stratigraphy/uadata.h"
#include "tests/support/testdata.h"

namespace {

bool havenetworkx() { return std::system("python3 -c 'import networkx' > /dev/null 2>&1") == 0; }

// Writes one run's cliques, co-occurrences, clique graphs, order, path length and cycle count.
void dump(std::ostream& o, unsigned seed, const TuaState& s, int n, bool cliques) {
    const int N = static_cast<int>(s.BGE.size());
    o << "run " << seed << "\nN " << N << "\n";
    for (int i = 1; i <= n; ++i)
        if (s.BGD[i][i] == -1)
            o << "node " << i << "\n";
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (s.BGD[i][j] == -1)
                o << "cooc " << i << " " << j << "\n";
    for (const levelT& q : s.BGE) {
        if (!cliques)
            break;
        o << "clique";
        for (int t : members(q.taxa, n))
            o << " " << t;
        o << "\n";
    }
    for (int a = 1; a <= N; ++a)
        for (int b = 1; b <= N; ++b) {
            if (s.BGF[a][b] > 0)
                o << "F " << a << " " << b << "\n";
            if (s.BGG[a][b] > 0)
                o << "G " << a << " " << b << "\n";
        }
    const TarrayI order = topologicalorder(s.BGG, N);
    o << "order";
    for (int i = 1; i <= N; ++i)
        o << " " << order[i];
    o << "\npathlen " << s.pathmax.size() - 1 << "\ncycles " << s.cycles << "\nend\n";
}

} // namespace

TEST(UaPeers, GraphStepsAgreeWithNetworkx) {
    if (!havenetworkx())
        GTEST_SKIP() << "python3-networkx is not installed";
    const std::string file = testing::TempDir() + "uagraphs.txt";
    std::ofstream o(file);
    int runs = 0;
    for (unsigned seed = 1; seed <= 60; ++seed) {
        // Every second run skips the clique step: more cliques, more contradictions and cycles.
        TuaInput in = uarandom(seed, 30, 8, 8, 0.02);
        in.skipmax = seed % 2 == 0;
        Tunitary u;
        u.compute(in);
        if (u.st.end != TuaEnd::completed)
            continue;
        // The path runs over arcs of the cycle-free graph.
        for (size_t k = 1; k < u.st.pathmax.size(); ++k)
            ASSERT_GT(u.st.BGG[u.st.pathmax[k - 1]][u.st.pathmax[k]], 0) << seed;
        dump(o, seed, u.st, 30, !in.skipmax);
        ++runs;
    }
    o.close();
    ASSERT_GT(runs, 40);
    const std::string cmd = std::string("python3 ") + testdatadir() + "/stratigraphy/uagraphs.py " + file + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[512];
    while (fgets(buf, sizeof buf, p))
        out += buf;
    const int rc = pclose(p);
    EXPECT_EQ(rc, 0) << out;
    EXPECT_EQ(out, "checked " + std::to_string(runs) + "\n");
}

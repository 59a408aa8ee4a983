// The stop request of long routines: once the caller's handler says stop, the routine asks no
// more, returns with its failure and shows no message; the handler belongs to its own thread.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "numlib/eigen.h"
#include "numlib/linalg.h"
#include "numlib/messages.h"
#include "numlib/svd.h"

namespace {

// A well conditioned n x n matrix (diagonally dominant), 1-based.
TarrayDD testmatrix(int n) {
    TarrayDD a(static_cast<size_t>(n) + 1, TarrayD(static_cast<size_t>(n) + 1, 0.0));
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            a[i][j] = i == j ? n + 1.0 : 1.0 / (1 + i + 2 * j);
    return a;
}

// Counts the questions and says stop from the given one on; the messages shown meanwhile are kept.
struct Tstopafter {
    explicit Tstopafter(int from) {
        previous = setnlstophandler([this, from] {
            ++asked;
            return asked >= from;
        });
        previousmessages = setnlmessagehandler([this](const std::string& s) { messages.push_back(s); });
    }
    ~Tstopafter() {
        setnlstophandler(previous);
        setnlmessagehandler(previousmessages);
    }
    int asked = 0;
    std::vector<std::string> messages;
    TnlStopHandler previous;
    TnlMessageHandler previousmessages;
};

TEST(StopRequest, LongRoutinesEndAtOnceWithoutAMessage) {
    const int n = 400;
    struct Tcase {
        const char* name;
        std::function<bool()> run; // true: the routine reported its failure
        int asked;                 // questions asked in all, the last one answered stop
    };
    const Tcase cases[] = {
        {"gaussj (one pivot at a time)",
         [] {
             TarrayDD a = testmatrix(60), b(61, TarrayD(2, 1.0));
             int err = 0;
             gaussj(a, 60, b, 1, err);
             return err == 1;
         },
         3},
        {"gaussj (blocks of pivots on three threads)",
         [n] {
             TarrayDD a = testmatrix(n), b(n + 1, TarrayD(2, 1.0));
             int err = 0;
             gaussjblocked(a, n, b, 1, err, 16, 3);
             return err == 1;
         },
         3},
        {"svdcmp",
         [] {
             TarrayDD a = testmatrix(80);
             TarrayD w(81);
             TarrayDD v(81, TarrayD(81));
             int err = 0;
             svdcmp(a, 80, 80, w, v, err, false);
             return err == 1;
         },
         3},
        // tred2 gives up at the third question, tqli at its first iteration
        {"eigen",
         [] {
             TarrayDD a = testmatrix(80), v(81, TarrayD(81));
             TarrayD d;
             return !eigen(a, 80, d, v);
         },
         4},
    };
    for (const Tcase& c : cases) {
        Tstopafter stop(3);
        EXPECT_TRUE(c.run()) << c.name;
        EXPECT_EQ(stop.asked, c.asked) << c.name;
        EXPECT_TRUE(stop.messages.empty()) << c.name << ": " << stop.messages.front();
    }
}

// A handler that never says stop changes nothing: the same inverse, bit for bit.
TEST(StopRequest, AHandlerThatNeverStopsChangesNothing) {
    TarrayDD plain = testmatrix(200), asked = testmatrix(200);
    TarrayDD b1(201, TarrayD(2, 1.0)), b2 = b1;
    int err1 = 0, err2 = 0;
    gaussj(plain, 200, b1, 1, err1);
    int questions = 0;
    const TnlStopHandler old = setnlstophandler([&questions] {
        ++questions;
        return false;
    });
    gaussj(asked, 200, b2, 1, err2);
    setnlstophandler(old);
    EXPECT_EQ(err1, 0);
    EXPECT_EQ(err2, 0);
    EXPECT_EQ(questions, 200);
    EXPECT_EQ(plain, asked);
    EXPECT_EQ(b1, b2);
}

// The handler of this thread is not asked by a routine on another thread (a background task).
TEST(StopRequest, TheHandlerBelongsToItsThread) {
    int asked = 0;
    const TnlStopHandler old = setnlstophandler([&asked] {
        ++asked;
        return true;
    });
    int err = 0;
    TarrayDD a = testmatrix(50), b(51, TarrayD(2, 1.0));
    std::thread other([&] { gaussj(a, 50, b, 1, err); });
    other.join();
    EXPECT_TRUE(nlstoprequested());
    setnlstophandler(old);
    EXPECT_FALSE(nlstoprequested());
    EXPECT_EQ(asked, 1); // only the question of this thread
    EXPECT_EQ(err, 0);
    // the inverse times the matrix is the identity
    const TarrayDD m = testmatrix(50);
    for (int i = 1; i <= 50; ++i)
        for (int j = 1; j <= 50; ++j) {
            double s = 0;
            for (int k = 1; k <= 50; ++k)
                s += a[i][k] * m[k][j];
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12);
        }
}

} // namespace

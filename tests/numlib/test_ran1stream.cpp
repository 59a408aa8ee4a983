// The task generator: the library generator's numbers from its own state.
#include <gtest/gtest.h>

#include "numlib/ran1stream.h"
#include "numlib/random.h"

TEST(Ran1stream, SameSequenceAsTheLibraryGeneratorAfterTheSameSeed) {
    for (const int32_t seed : {1, 17, 123456789, 2147483646}) {
        // The library generator is reseeded with the negated value, while the stream takes the
        // same number positive.
        setseed(-seed);
        Tran1stream s(seed);
        for (int i = 0; i < 2000; ++i)
            ASSERT_EQ(s.next(), ran1()) << "seed " << seed << " draw " << i;
    }
    // A seed below 1 starts as seed 1.
    Tran1stream a(0), b(1);
    EXPECT_EQ(a.next(), b.next());
}

TEST(Ran1stream, SeedFromLibraryDrawsOnceAndRepeats) {
    setseed(-99);
    const int32_t s1 = Tran1stream::seedfromlibrary();
    const double after = ran1();
    setseed(-99);
    EXPECT_EQ(Tran1stream::seedfromlibrary(), s1);
    EXPECT_EQ(ran1(), after);
    // Seeds below 1 would all collapse onto the stream of seed 1.
    EXPECT_GE(s1, 1);
    Tran1stream x(s1), y(s1);
    double v[5];
    // Unlike ran1fill, this fills from index 0; y must match x drawn one at a time.
    y.fill(v, 5);
    for (double d : v)
        EXPECT_EQ(x.next(), d);
}

// The render pass and a stop request of the numerical library: the screen picture ends early, an
// SVG document is written whole.
#include <gtest/gtest.h>

#include "graphtestutil.h"
#include "numlib/messages.h"

namespace {

// Draws 2000 dots along the diagonal; counts the non-white pixels of the picture.
int drawdots(Tgraphfixture& f) {
    f.bitmap.fill(Qt::white);
    drawgraph(f.grc);
    int dark = 0;
    for (int y = 0; y < f.bitmap.height(); ++y)
        for (int x = 70; x < f.bitmap.width() - 70; ++x) // inside the frame
            dark += f.bitmap.pixel(x, y) != 0xFFFFFFFFu ? 1 : 0;
    return dark;
}

TEST(RenderPassStop, TheScreenPictureEndsEarlyAndDocumentsAreWhole) {
    Tgraphfixture f(600, 400);
    f.range(0, 2000, 0, 2000);
    f.grc->frame = false;
    for (int i = 1; i <= 2000; ++i)
        adddot(f.grc, 1, 0xFF000000, i, i);
    const int whole = drawdots(f);
    const std::string document = f.svg();

    int asked = 0;
    const TnlStopHandler old = setnlstophandler([&asked] {
        ++asked;
        return true;
    });
    const int stopped = drawdots(f);
    EXPECT_EQ(asked, 1); // after the first 255 dots
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, whole / 4);
    asked = 0;
    EXPECT_EQ(f.svg(), document);
    EXPECT_EQ(asked, 0);
    setnlstophandler(old);
}

} // namespace

// The render pass and a stop request of the numerical library: the screen picture ends early, an
// SVG document is written whole.
#include <gtest/gtest.h>

#include <QtGlobal>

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

int painterwarnings = 0;
void countpainterwarnings(QtMsgType, const QMessageLogContext&, const QString& text) {
    if (text.contains(QLatin1String("paint")) || text.contains(QLatin1String("Paint")))
        ++painterwarnings;
}

// A draw asked for while one is under way (the settings window redraws while the picture polls for
// a stop, which lets events run) is done once, after the one under way, with the settings in force
// then; a document asked for meanwhile is written whole at once.
TEST(RenderPassStop, ADrawAskedForDuringADrawIsDoneOnceAfterIt) {
    Tgraphfixture f(600, 400);
    f.range(0, 2000, 0, 2000);
    for (int i = 1; i <= 2000; ++i)
        adddot(f.grc, 1, 0xFF000000, i, i);
    const std::string document = f.svg();
    f.grc->grid = !f.grc->grid;
    drawgraph(f.grc);
    const QImage changed = f.bitmap.copy();
    f.grc->grid = !f.grc->grid;

    for (const bool withdocument : {false, true}) {
        SCOPED_TRACE(withdocument ? "with a document" : "picture only");
        int asked = 0;
        std::string nested;
        const TnlStopHandler old = setnlstophandler([&] {
            if (++asked == 1) {
                f.grc->grid = !f.grc->grid; // a check box of the settings window
                drawgraph(f.grc);
                if (withdocument) {
                    f.grc->grid = !f.grc->grid;
                    nested = f.svg();
                    f.grc->grid = !f.grc->grid;
                }
            }
            return false;
        });
        painterwarnings = 0;
        const QtMessageHandler previous = qInstallMessageHandler(countpainterwarnings);
        f.bitmap.fill(Qt::white);
        drawgraph(f.grc);
        qInstallMessageHandler(previous);
        setnlstophandler(old);
        EXPECT_EQ(painterwarnings, 0);
        EXPECT_EQ(asked, 2 * 7); // 2000 dots polled every 256, in the draw under way and once after it
        EXPECT_TRUE(f.bitmap == changed);
        if (withdocument)
            EXPECT_EQ(nested, document);
        f.grc->grid = !f.grc->grid;
    }
}

} // namespace

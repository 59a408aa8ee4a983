// The spectral windows opened through Timeseries > Spectral analysis, with helpers to wait for
// their tasks, read numeric cells, check refusals, give series without variance and count the
// objects of their graphs.
#pragma once

#include <cmath>
#include <vector>

#include <QCoreApplication>

#include "app/graphpane.h"
#include "platform/numberformat.h"
#include "platform/resultgrid.h"
#include "tests/analyses/timeseries/serieswindowfixture.h"

class SpectralWindowTest : public SeriesWindowTest {
protected:
    template <typename T> T* spectral(const char* item) {
        return openwindow<T>({"Timeseries", "Spectral analysis", item});
    }
    static void waitidle(TanalysisForm* w) {
        while (w->processing)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    static double cell(const TresultGrid* g, int col, int row) {
        double v = NAN;
        parsedecimal(g->cells(col, row), v);
        return v;
    }
    // Opens the window of the menu item, which must refuse the selection with the one message.
    template <typename T> void expectrefusal(const char* item, const char* message) {
        dialogs.clear();
        T* w = spectral<T>(item);
        EXPECT_TRUE(w == nullptr || !w->isVisible()) << message;
        ASSERT_EQ(dialogs.texts.size(), 1u) << message;
        EXPECT_EQ(dialogs.texts[0], message);
    }
    // Series of 40 values without variance once the least-squares line is removed: constants (0.1
    // leaves rounding after the mean is removed, 2.5 exact zeros) and a straight line with a gap.
    static std::vector<QStringList> serieswithoutvariance() {
        QStringList tenth, exact, line;
        for (int t = 1; t <= 40; ++t) {
            tenth << QStringLiteral("0.1");
            exact << QStringLiteral("2.5");
            line << (t == 7 ? QStringLiteral("?") : QString::number(3 + 0.7 * t, 'g', 17));
        }
        return {tenth, exact, line};
    }
    static int countobjects(const TgraphPane* pane, otype kind) {
        int k = 0;
        if (pane->grc)
            for (const auto& o : pane->grc->grobjects)
                k += o->otyp == kind ? 1 : 0;
        return k;
    }
};

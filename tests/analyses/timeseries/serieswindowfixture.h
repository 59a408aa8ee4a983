// A main window with the time-series windows registered, and opening one through its menu item.
#pragma once

#include <QAction>

#include "analyses/timeseries/timeseriesforms.h"
#include "platform/forms.h"
#include "tests/support/windowfixture.h"

class SeriesWindowTest : public UnivariateWindowTest {
protected:
    void SetUp() override {
        UnivariateWindowTest::SetUp();
        registertimeseriesforms();
        form->updatemenus();
    }
    // Triggers Timeseries > item and returns the window of class T (null when none is open).
    template <typename T> T* open(const char* item) {
        QAction* action = form->menuaction({"Timeseries", item});
        EXPECT_NE(action, nullptr);
        if (!action)
            return nullptr;
        action->trigger();
        for (QWidget* f : openforms())
            if (auto* w = qobject_cast<T*>(f))
                return w;
        return nullptr;
    }
    // Types the values into column 4 (name "x") and selects them.
    void typeseries(const QStringList& cells) {
        typecolumn(4, "x", cells);
        select(4, 3, 4, static_cast<int>(2 + cells.size()));
    }
};

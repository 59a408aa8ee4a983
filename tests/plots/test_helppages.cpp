// Help opens each window's own page of the manual (the base adds the manual's folder once).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "plots/networkUnit.h"
#include "plots/radarUnit.h"

TEST(PlotWindows, HelpOpensTheirManualPages) {
    const std::pair<std::function<TanalysisForm*()>, const char*> windows[] = {
        {[] { return new TnetworkForm(nullptr); }, "vevadezi/network.htm"},
        {[] { return new TradarForm(nullptr); }, "vevadezi/radar.htm"},
    };
    for (const auto& [make, url] : windows) {
        const std::unique_ptr<TanalysisForm> form(make());
        EXPECT_EQ(form->helpurl(), url) << form->windowTitle().toStdString();
    }
}

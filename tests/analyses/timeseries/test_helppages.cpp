// Help opens each window's own page of the manual (the base adds the manual's folder once).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "analyses/timeseries/autoassocUnit.h"
#include "analyses/timeseries/autocorrUnit.h"
#include "analyses/timeseries/crosscorrUnit.h"
#include "analyses/timeseries/mannkendallUnit.h"
#include "analyses/timeseries/mantelcorrUnit.h"
#include "analyses/timeseries/markovUnit.h"
#include "analyses/timeseries/pointeventsUnit.h"
#include "analyses/timeseries/pointspectrumUnit.h"
#include "analyses/timeseries/runsUnit.h"
#include "analyses/timeseries/stftUnit.h"
#include "analyses/timeseries/waveletUnequalUnit.h"
#include "analyses/timeseries/waveletUnit.h"

// Builds each listed window in turn and compares the manual page it reports with the expected
// path. No window is shown and no menu or data table is involved, so the test covers only the link
// between a form and its page.
TEST(TimeseriesWindows, HelpOpensTheirManualPages) {
    // The pages are written out because they do not always follow the class name: TrunsForm
    // belongs to runstest.htm. Factories are stored instead of forms, so that only one window
    // exists at a time.
    const std::pair<std::function<TanalysisForm*()>, const char*> windows[] = {
        {[] { return new TautoassocForm(nullptr); }, "vevadezi/autoassoc.htm"},
        {[] { return new TautocorrForm(nullptr); }, "vevadezi/autocorr.htm"},
        {[] { return new TcrosscorrForm(nullptr); }, "vevadezi/crosscorr.htm"},
        {[] { return new TmannkendallForm(nullptr); }, "vevadezi/mannkendall.htm"},
        {[] { return new TmantelcorrForm(nullptr); }, "vevadezi/mantelcorr.htm"},
        {[] { return new TmarkovForm(nullptr); }, "vevadezi/markov.htm"},
        {[] { return new TpointeventsForm(nullptr); }, "vevadezi/pointevents.htm"},
        {[] { return new TpointspectrumForm(nullptr); }, "vevadezi/pointspectrum.htm"},
        {[] { return new TrunsForm(nullptr); }, "vevadezi/runstest.htm"},
        {[] { return new TstftForm(nullptr); }, "vevadezi/stft.htm"},
        {[] { return new TwaveletUnequalForm(nullptr); }, "vevadezi/wavelet_unequal.htm"},
        {[] { return new TwaveletForm(nullptr); }, "vevadezi/wavelet.htm"},
    };
    for (const auto& [make, url] : windows) {
        // The forms are created without a parent, so this pointer is their sole owner and deletes
        // each one before the next is built.
        const std::unique_ptr<TanalysisForm> form(make());
        EXPECT_EQ(form->helpurl(), url) << form->windowTitle().toStdString();
    }
}

// Help opens each window's own page of the manual (the base adds the manual's folder once).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "analyses/spatial/circcorrUnit.h"
#include "analyses/spatial/circoneUnit.h"
#include "analyses/spatial/circtwoUnit.h"
#include "analyses/spatial/corrlengthUnit.h"
#include "analyses/spatial/kerneldens2dUnit.h"
#include "analyses/spatial/neighbourUnit.h"
#include "analyses/spatial/pointalignUnit.h"
#include "analyses/spatial/quadratcountUnit.h"
#include "analyses/spatial/ripleyUnit.h"
#include "analyses/spatial/sphericalUnit.h"

// Builds the listed windows one after another and compares the address each reports through
// helpurl() with the expected page. No menu, document or selection is involved, so no analysis
// data is needed. Qt widgets require a running QApplication, and the test body creates none, so
// one must exist before it starts.
TEST(SpatialWindows, HelpOpensTheirManualPages) {
    // Factories instead of finished windows: a form is constructed only when the loop reaches its
    // row, and the shared return type lets one table hold different classes.
    const std::pair<std::function<TanalysisForm*()>, const char*> windows[] = {
        {[] { return new TcirccorrForm(nullptr); }, "vevadezi/circ_corr.htm"},
        {[] { return new TcirconeForm(nullptr); }, "vevadezi/circ_onesample.htm"},
        {[] { return new TcirctwoForm(nullptr); }, "vevadezi/circ_twosample.htm"},
        {[] { return new TcorrlengthForm(nullptr); }, "vevadezi/corrlength.htm"},
        {[] { return new TmstForm(nullptr); }, "vevadezi/minspan.htm"},
        {[] { return new Tkerneldens2dForm(nullptr); }, "vevadezi/kerneldens2d.htm"},
        {[] { return new TneighbourForm(nullptr); }, "vevadezi/neighbour.htm"},
        {[] { return new TpointalignForm(nullptr); }, "vevadezi/pointalign.htm"},
        {[] { return new TquadratcountForm(nullptr); }, "vevadezi/quadratcount.htm"},
        {[] { return new TripleyForm(nullptr); }, "vevadezi/ripley.htm"},
        {[] { return new TsphericalForm(nullptr); }, "vevadezi/spherical.htm"},
    };
    for (const auto& [make, url] : windows) {
        // The forms get a null parent, so no Qt parent deletes them; the unique_ptr does so at the
        // end of each pass.
        const std::unique_ptr<TanalysisForm> form(make());
        // EXPECT lets the remaining rows run after a mismatch, and the window title tells which
        // row failed.
        EXPECT_EQ(form->helpurl(), url) << form->windowTitle().toStdString();
    }
}

// Help opens each window's own page of the manual (the base adds the manual's folder once).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "analyses/diversity/betadivUnit.h"
#include "analyses/diversity/distinctUnit.h"
#include "analyses/diversity/quadratUnit.h"
#include "analyses/diversity/rarefactUnit.h"
#include "analyses/diversity/samprarefactUnit.h"
#include "analyses/diversity/sheUnit.h"

// Builds six diversity windows in turn, each without a parent, and compares what helpurl() returns
// with a literal path, folder included.
TEST(DiversityWindows, HelpOpensTheirManualPages) {
    // The table holds factories, so a form is constructed only when the loop reaches its row.
    const std::pair<std::function<TanalysisForm*()>, const char*> windows[] = {
        {[] { return new TbetadivForm(nullptr); }, "vevadezi/betadiversity.htm"},
        {[] { return new TdistinctForm(nullptr); }, "vevadezi/distinctness.htm"},
        {[] { return new TquadratForm(nullptr); }, "vevadezi/quadratrichness.htm"},
        {[] { return new TrarefactForm(nullptr); }, "vevadezi/rarefaction.htm"},
        {[] { return new TsamprarefactForm(nullptr); }, "vevadezi/samprarefact.htm"},
        {[] { return new TsheForm(nullptr); }, "vevadezi/she.htm"},
    };
    // With a null parent, the unique_ptr is the form's owner and destroys it before the next is
    // made. A mismatch doesn't stop the loop, and the window title tells which row failed.
    for (const auto& [make, url] : windows) {
        const std::unique_ptr<TanalysisForm> form(make());
        EXPECT_EQ(form->helpurl(), url) << form->windowTitle().toStdString();
    }
}

/*
 * Checks that numlib's message and keepalive handlers can be swapped at run time: the setter's
 * return value is kept and put back, after which the test's lambda must receive no further calls.
 */
#include <gtest/gtest.h>

#include "numlib/messages.h"

TEST(NumlibHooks, MessageHandlerIsReplaceableAndRestorable) {
    std::vector<std::string> seen;
    TnlMessageHandler old = setnlmessagehandler([&](const std::string& s) { seen.push_back(s); });
    nlmessage("first");
    nlmessage("second");
    setnlmessagehandler(old);
    nlmessage("to standard error");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], "first");
    EXPECT_EQ(seen[1], "second");
}

TEST(NumlibHooks, KeepaliveCallsInstalledHook) {
    int calls = 0;
    TnlKeepaliveHandler old = setnlkeepalivehandler([&] { ++calls; });
    nlkeepalive();
    nlkeepalive();
    setnlkeepalivehandler(old);
    nlkeepalive();
    EXPECT_EQ(calls, 2);
}

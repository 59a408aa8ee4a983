// Helpers for tests of the numerical library: a fixture that records the library's messages and
// event-hook calls, and small matrix builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "numlib/messages.h"
#include "numlib/types.h"
#include "tests/support/matrices.h"

// Records every message the library shows and counts its keep-alive calls while a test runs.
class NumlibTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldmsg = setnlmessagehandler([this](const std::string& s) { messages.push_back(s); });
        oldkeep = setnlkeepalivehandler([this] { ++keepalives; });
    }
    void TearDown() override {
        setnlmessagehandler(oldmsg);
        setnlkeepalivehandler(oldkeep);
    }
    std::vector<std::string> messages;
    int keepalives = 0;

private:
    TnlMessageHandler oldmsg;
    TnlKeepaliveHandler oldkeep;
};

#include "numlib/messages.h"

#include <iostream>
#include <mutex>

namespace {
std::mutex hookmutex;
TnlMessageHandler messagehandler;
TnlKeepaliveHandler keepalivehandler;
} // namespace

void nlmessage(const std::string& text) {
    TnlMessageHandler h;
    {
        std::lock_guard<std::mutex> lock(hookmutex);
        h = messagehandler;
    }
    if (h)
        h(text);
    else
        std::cerr << text << std::endl;
}

TnlMessageHandler setnlmessagehandler(TnlMessageHandler handler) {
    std::lock_guard<std::mutex> lock(hookmutex);
    TnlMessageHandler old = std::move(messagehandler);
    messagehandler = std::move(handler);
    return old;
}

void nlkeepalive() {
    TnlKeepaliveHandler h;
    {
        std::lock_guard<std::mutex> lock(hookmutex);
        h = keepalivehandler;
    }
    if (h)
        h();
}

TnlKeepaliveHandler setnlkeepalivehandler(TnlKeepaliveHandler handler) {
    std::lock_guard<std::mutex> lock(hookmutex);
    TnlKeepaliveHandler old = std::move(keepalivehandler);
    keepalivehandler = std::move(handler);
    return old;
}

/*
 * Keeps the installed handlers and calls them. The message and keepalive handlers are shared by
 * the threads and read or replaced only under one mutex, whereas each thread has its own stop
 * handler, which needs no lock. Each setter hands back the previous handler, so a caller can
 * restore it.
 */
#include "numlib/messages.h"

#include <iostream>
#include <mutex>

namespace {
std::mutex hookmutex;
TnlMessageHandler messagehandler;
TnlKeepaliveHandler keepalivehandler;
thread_local TnlStopHandler stophandler;
} // namespace

void nlmessage(const std::string& text) {
    // The handler is copied under the lock and called after its release: the mutex is not
    // recursive, so a handler that installs another would otherwise deadlock.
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

bool nlstoprequested() {
    if (!stophandler)
        return false;
    // a copy: the handler may replace itself while it runs (it may let events run)
    const TnlStopHandler h = stophandler;
    return h();
}

TnlStopHandler setnlstophandler(TnlStopHandler handler) {
    TnlStopHandler old = std::move(stophandler);
    stophandler = std::move(handler);
    return old;
}

// Replaceable message and event hooks of the numerical library.
// The library shows a message by calling nlmessage(); the application installs a handler that
// opens the error dialog (on the user-interface thread), tests install one that records the text.
// Long loops that are asked to keep the user interface alive call nlkeepalive().
#pragma once

#include <functional>
#include <string>

using TnlMessageHandler = std::function<void(const std::string&)>;
using TnlKeepaliveHandler = std::function<void()>;

// Shows a message through the installed handler (default: standard error).
void nlmessage(const std::string& text);
// Installs a message handler; an empty function restores the default. Returns the previous one.
TnlMessageHandler setnlmessagehandler(TnlMessageHandler handler);

// Lets pending user-interface events run (default: does nothing).
void nlkeepalive();
TnlKeepaliveHandler setnlkeepalivehandler(TnlKeepaliveHandler handler);

// Replaceable message and event hooks of the numerical library.
// The library shows a message by calling nlmessage(); the application installs a handler that
// opens the error dialog (on the user-interface thread), tests install one that records the text.
// Long loops that are asked to keep the user interface alive call nlkeepalive(). Long routines that a
// user may want to end early (a script run that is stopped) ask nlstoprequested() in their loops.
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

// Whether the caller of a long routine wants it to end early: the routines that ask (matrix
// inversion, decompositions, ...) then return at once with their outputs incomplete, as their
// headers say, and show no message. The handler belongs to the calling thread: one installed on
// the user-interface thread is not asked by routines that run in background tasks. Without a
// handler (the default) nothing ends early.
using TnlStopHandler = std::function<bool()>;
bool nlstoprequested();
// Installs this thread's stop handler; an empty function removes it. Returns the previous one.
TnlStopHandler setnlstophandler(TnlStopHandler handler);

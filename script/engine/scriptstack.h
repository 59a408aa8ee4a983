// Running a piece of code on a stack of its own, in the calling thread: deep recursion of scripts
// needs more stack than the thread that runs them may have, and host functions (dialogs among
// them) must still run in that thread.
#pragma once

#include <cstddef>
#include <functional>

namespace scriptengine {

// Runs fn on a fresh stack of the given size (reserved address space, committed as it is used,
// with a guard page below it) and returns when fn does; an exception of fn is thrown on.
void runonownstack(size_t bytes, const std::function<void()>& fn);

} // namespace scriptengine

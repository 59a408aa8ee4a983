// An allocation limit for tests: the test executable's global operator new counts the bytes held
// and, while a limit is set, throws std::bad_alloc for a request that would pass it. Lets a test
// run out of memory at a chosen point without limiting the process.
#pragma once

#include <cstdint>
#include <functional>

// Bytes currently held through operator new.
int64_t allocatedbytes();
// Bytes currently held through malloc, operator new included (the C library's count).
int64_t mallocbytes();
// From now on operator new fails once the bytes held would exceed limit; a negative limit lifts it.
void setallocationlimit(int64_t limit);
// Runs f with operator new allowed to hold at most bytes more than now; false when f ran out of
// that room (a std::bad_alloc). The limit is lifted afterwards.
bool withinallocation(int64_t bytes, const std::function<void()>& f);

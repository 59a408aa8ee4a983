// An allocation limit for tests: the test executable's global operator new counts the bytes held
// and, while a limit is set, throws std::bad_alloc for a request that would pass it. Lets a test
// run out of memory at a chosen point without limiting the process.
#pragma once

#include <cstdint>

// Bytes currently held through operator new.
int64_t allocatedbytes();
// Bytes currently held through malloc, operator new included (the C library's count).
int64_t mallocbytes();
// From now on operator new fails once the bytes held would exceed limit; a negative limit lifts it.
void setallocationlimit(int64_t limit);

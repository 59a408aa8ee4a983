// Huge pages for big allocations.
//
// Memory of hundreds of megabytes costs a page fault for every 4 KB the first time it is touched,
// which some systems (virtual machines) make dear; backed by huge pages it costs one for every
// 2 MB. By default only buffers that the C library maps on their own (above 32 MB) are advised, so
// the advice ends with the buffer.
#pragma once

#include <cstddef>

// Asks the system to back the whole 2 MB pages inside a buffer of size bytes with huge pages, when
// the buffer is larger than from bytes; does nothing otherwise and where the system has no such
// advice.
void advisehugepages(void* data, size_t size, size_t from = size_t{32} << 20);

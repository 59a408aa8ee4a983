/*
 * Tells the kernel which whole 2 MB pages of a large buffer to back with huge pages.
 */
#include "numlib/largebuffers.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

void advisehugepages([[maybe_unused]] void* data, size_t size, size_t from) {
    if (size <= from)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t page = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    // A 40 MB buffer starting at 1 MB is advised from 2 to 40 MB.
    const uintptr_t first = (begin + page - 1) & ~(page - 1);
    const uintptr_t last = (begin + size) & ~(page - 1);
    if (last > first)
        madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

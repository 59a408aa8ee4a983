#include "platform/largebuffers.h"

#include <cstdint>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Above this size the C library gives a buffer a mapping of its own (its largest threshold for
// that).
constexpr size_t largebuffer = size_t{32} << 20;

} // namespace

void advisehugepages([[maybe_unused]] void* data, size_t size) {
    if (size <= largebuffer)
        return;
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr uintptr_t page = uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<uintptr_t>(data);
    const uintptr_t from = (begin + page - 1) & ~(page - 1);
    const uintptr_t to = (begin + size) & ~(page - 1);
    if (to > from)
        madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
#endif
}

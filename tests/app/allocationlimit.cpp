/*
 * Replaces the global allocation operators of the executable and keeps a running total of the
 * memory they hand out. Each form of operator new ends in countednew, which refuses a request that
 * would pass the limit, and each form of operator delete ends in counteddelete, which takes the
 * block off the total again. withinallocation sets a limit relative to that total, runs a callback
 * and turns a refusal into a false result.
 */
#include "tests/app/allocationlimit.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::atomic<int64_t> heldbytes{0};
std::atomic<int64_t> bytelimit{-1};

void* countednew(std::size_t size) {
    const int64_t limit = bytelimit.load(std::memory_order_relaxed);
    if (limit >= 0 && heldbytes.load(std::memory_order_relaxed) + static_cast<int64_t>(size) > limit)
        return nullptr;
    // malloc(0) may return null, which operator new would report as exhausted memory, so an empty
    // request takes one byte.
    void* p = std::malloc(size ? size : 1);
    // Counts the usable size rather than the requested one: counteddelete gets only the pointer,
    // and must subtract the same figure.
    if (p)
        heldbytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    return p;
}

void counteddelete(void* p) noexcept {
    if (!p)
        return;
    heldbytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}

} // namespace

int64_t allocatedbytes() { return heldbytes.load(); }
int64_t mallocbytes() {
    const struct mallinfo2 m = mallinfo2();
    return static_cast<int64_t>(m.uordblks + m.hblkhd);
}
void setallocationlimit(int64_t limit) { bytelimit.store(limit); }

bool withinallocation(int64_t bytes, const std::function<void()>& f) {
    setallocationlimit(allocatedbytes() + bytes);
    bool ok = true;
    try {
        f();
    } catch (const std::bad_alloc&) {
        ok = false;
    }
    setallocationlimit(-1);
    return ok;
}

void* operator new(std::size_t size) {
    if (void* p = countednew(size))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return countednew(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return countednew(size); }
void operator delete(void* p) noexcept { counteddelete(p); }
void operator delete[](void* p) noexcept { counteddelete(p); }
void operator delete(void* p, std::size_t) noexcept { counteddelete(p); }
void operator delete[](void* p, std::size_t) noexcept { counteddelete(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counteddelete(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counteddelete(p); }

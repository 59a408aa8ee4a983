#include "script/engine/scriptstack.h"

#include <sys/mman.h>
#include <ucontext.h>

#include <cstdint>
#include <exception>
#include <new>
#include <unistd.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SCRIPT_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define SCRIPT_ASAN 1
#endif
#ifdef SCRIPT_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

namespace scriptengine {

namespace {

struct Tswitch {
    ucontext_t caller{}, callee{};
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    const void* callerbottom = nullptr; // the caller's stack, for the address sanitizer
    size_t callersize = 0;
};

void trampoline(unsigned hi, unsigned lo) {
    auto* sw = reinterpret_cast<Tswitch*>((static_cast<std::uintptr_t>(hi) << 32) | lo);
#ifdef SCRIPT_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &sw->callerbottom, &sw->callersize);
#endif
    try {
        (*sw->fn)();
    } catch (...) {
        sw->error = std::current_exception();
    }
#ifdef SCRIPT_ASAN
    __sanitizer_start_switch_fiber(nullptr, sw->callerbottom, sw->callersize); // this stack ends here
#endif
    swapcontext(&sw->callee, &sw->caller);
}

} // namespace

void runonownstack(size_t bytes, const std::function<void()>& fn) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const size_t size = (bytes + page - 1) / page * page + page; // and the guard page
    void* mem = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK,
                     -1, 0);
    if (mem == MAP_FAILED)
        throw std::bad_alloc();
    struct Tunmap {
        void* m;
        size_t n;
        ~Tunmap() { munmap(m, n); }
    } unmap{mem, size};
    mprotect(mem, page, PROT_NONE); // a run beyond the stack faults instead of writing elsewhere

    Tswitch sw;
    sw.fn = &fn;
    if (getcontext(&sw.callee) != 0)
        throw std::bad_alloc();
    sw.callee.uc_stack.ss_sp = static_cast<char*>(mem) + page;
    sw.callee.uc_stack.ss_size = size - page;
    sw.callee.uc_link = nullptr;
    const auto p = reinterpret_cast<std::uintptr_t>(&sw);
    makecontext(&sw.callee, reinterpret_cast<void (*)()>(trampoline), 2, static_cast<unsigned>(p >> 32),
                static_cast<unsigned>(p & 0xFFFFFFFFu));
#ifdef SCRIPT_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, static_cast<char*>(mem) + page, size - page);
#endif
    swapcontext(&sw.caller, &sw.callee);
#ifdef SCRIPT_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    if (sw.error)
        std::rethrow_exception(sw.error);
}

} // namespace scriptengine

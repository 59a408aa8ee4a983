/*
 * Maps a private region of memory, moves the stack pointer to its top, calls the function there
 * and unmaps the region afterwards. An exception cannot unwind across the switch, so entry catches
 * it into Trun and runonownstack rethrows it once the caller's stack is current again. On x86-64
 * the switch is a few instructions of assembly, elsewhere a pair of ucontext switches.
 */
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

struct Trun {
    const std::function<void()>* fn = nullptr;
    std::exception_ptr error;
    const void* callerbottom = nullptr; // the caller's stack, for the address sanitizer
    size_t callersize = 0;
};

// Runs on the new stack; nothing is thrown out of it.
void entry(Trun* run) noexcept {
#ifdef SCRIPT_ASAN
    __sanitizer_finish_switch_fiber(nullptr, &run->callerbottom, &run->callersize);
#endif
    try {
        (*run->fn)();
    } catch (...) {
        run->error = std::current_exception();
    }
#ifdef SCRIPT_ASAN
    __sanitizer_start_switch_fiber(nullptr, run->callerbottom, run->callersize); // this stack ends here
#endif
}

#if defined(__x86_64__)
// Calls entry(run) with the stack pointer at top, and comes back to the caller's stack.
void callonstack(char* top, Trun* run) {
    // rbx keeps the old stack pointer because the called function must preserve that register. As
    // top is 16-byte aligned, the call leaves the stack aligned as the ABI demands.
    asm volatile("mov %%rsp, %%rbx\n\t"
                 "mov %0, %%rsp\n\t"
                 "mov %2, %%rdi\n\t"
                 "call *%1\n\t"
                 "mov %%rbx, %%rsp\n\t"
                 :
                 : "r"(top), "r"(&entry), "r"(run)
                 : "rbx", "rax", "rcx", "rdx", "rsi", "rdi", "r8", "r9", "r10", "r11", "xmm0", "xmm1", "xmm2", "xmm3",
                   "xmm4", "xmm5", "xmm6", "xmm7", "xmm8", "xmm9", "xmm10", "xmm11", "xmm12", "xmm13", "xmm14", "xmm15",
                   "memory", "cc");
}
#else
struct Tswitch {
    ucontext_t caller{}, callee{};
    Trun* run = nullptr;
};

// makecontext passes int arguments, so the address of the Tswitch arrives in two 32-bit halves.
void trampoline(unsigned hi, unsigned lo) {
    auto* sw = reinterpret_cast<Tswitch*>((static_cast<std::uintptr_t>(hi) << 32) | lo);
    entry(sw->run);
    // With a null uc_link, returning from here would end the thread, so control goes back by an
    // explicit switch.
    swapcontext(&sw->callee, &sw->caller);
}

void callonstack(char* top, size_t size, Trun* run) {
    Tswitch sw;
    sw.run = run;
    if (getcontext(&sw.callee) != 0)
        throw std::bad_alloc();
    sw.callee.uc_stack.ss_sp = top - size;
    sw.callee.uc_stack.ss_size = size;
    sw.callee.uc_link = nullptr;
    const auto p = reinterpret_cast<std::uintptr_t>(&sw);
    makecontext(&sw.callee, reinterpret_cast<void (*)()>(trampoline), 2, static_cast<unsigned>(p >> 32),
                static_cast<unsigned>(p & 0xFFFFFFFFu));
    swapcontext(&sw.caller, &sw.callee);
}
#endif

} // namespace

void runonownstack(size_t bytes, const std::function<void()>& fn) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // With 4096-byte pages, 10000 bytes round up to 12288, and the guard page makes 16384.
    const size_t size = (bytes + page - 1) / page * page + page; // and the guard page
    void* mem =
        mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (mem == MAP_FAILED)
        throw std::bad_alloc();
    // Declared before run, so the mapping is released on every way out, including the rethrow at
    // the end.
    struct Tunmap {
        void* m;
        size_t n;
        ~Tunmap() { munmap(m, n); }
    } unmap{mem, size};
    mprotect(mem, page, PROT_NONE); // a run beyond the stack faults instead of writing elsewhere

    Trun run;
    run.fn = &fn;
    char* top = static_cast<char*>(mem) + size; // page aligned, so 16-byte aligned
#ifdef SCRIPT_ASAN
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, static_cast<char*>(mem) + page, size - page);
#endif
#if defined(__x86_64__)
    callonstack(top, &run);
#else
    callonstack(top, size - page, &run);
#endif
#ifdef SCRIPT_ASAN
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    if (run.error)
        std::rethrow_exception(run.error);
}

} // namespace scriptengine

// The stack protector's canary and its failure handlers, which GCC's
// -fstack-protector-strong and _FORTIFY_SOURCE call into. GCC's own libssp
// seeds its canary in a constructor through CryptAcquireContext, which loads
// the crypto provider's DLLs by name before WinMain runs, before the DLL
// search can be limited to the system folder (app/dll_search.h): a planted
// DLL in the download folder could be among them. This seed loads nothing;
// it mixes what the process already has, as Microsoft's C runtime seeds its
// /GS cookie: times and counters, the ids, and the addresses that ASLR moves.
// Linked into every executable of devora_win32's users, ahead of libssp.
#include <windows.h>
#include <intrin.h>

#include <cstdint>

namespace {

// What Windows reports for a /GS failure: crash reports name it as such.
constexpr UINT kStackBufferOverrun = 0xC0000409u;  // STATUS_STACK_BUFFER_OVERRUN

uint64_t Mix(uint64_t value) {
    // splitmix64's finaliser: every input bit reaches every output bit.
    value ^= value >> 30;
    value *= 0xbf58476d1ce4e5b9ull;
    value ^= value >> 27;
    value *= 0x94d049bb133111ebull;
    return value ^ (value >> 31);
}

// Nothing may be left on the stack when it runs: it is not protected itself,
// and comes before every other constructor of the program.
__attribute__((constructor(101), no_stack_protector)) void SeedStackGuard();

}  // namespace

extern "C" {

// A fixed value until SeedStackGuard replaces it, before any protected code.
uintptr_t __stack_chk_guard = static_cast<uintptr_t>(0x2f8a3c5e61b7d904ull);

// A frame or buffer was overwritten: nothing on this stack can be trusted,
// so no handler, unwinding or message may run. End the process at once.
__attribute__((noreturn)) void __stack_chk_fail() {
    TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
    __builtin_unreachable();
}

// The checks of _FORTIFY_SOURCE (a copy longer than its known destination).
__attribute__((noreturn)) void __chk_fail() {
    TerminateProcess(GetCurrentProcess(), kStackBufferOverrun);
    __builtin_unreachable();
}

}  // extern "C"

namespace {

void SeedStackGuard() {
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    uint64_t seed = Mix(static_cast<uint64_t>(counter.QuadPart) ^ __rdtsc());
    seed = Mix(seed ^ ((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime));
    seed =
        Mix(seed ^ ((static_cast<uint64_t>(GetCurrentProcessId()) << 32) | GetCurrentThreadId()));
    seed = Mix(seed ^ reinterpret_cast<uintptr_t>(__builtin_frame_address(0)) ^
               (static_cast<uint64_t>(reinterpret_cast<uintptr_t>(&__stack_chk_guard)) << 16));
    // A zero byte first, as glibc's: a string copy that runs over the end of a
    // buffer cannot write the canary back.
    const uintptr_t guard = static_cast<uintptr_t>(seed) & ~static_cast<uintptr_t>(0xff);
    __stack_chk_guard = guard != 0 ? guard : __stack_chk_guard;
}

}  // namespace

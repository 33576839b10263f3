// Writes past the end of a buffer, as an exploited bug would, built with the
// program's own flags and runtime: the stack protector or the checked memcpy
// must end it before the function returns into what it overwrote.
// Usage: devora_overrun stack|memcpy BYTES
// Exits with 0 when nothing stopped it. "devora_overrun guard" exits with
// bits of its stack canary instead, which differ from run to run.
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" uintptr_t __stack_chk_guard;

namespace {

volatile char gSink;

// A frame with a buffer that a byte-by-byte loop runs past, over the canary.
__attribute__((noinline)) void OverrunFrame(size_t length) {
    char buffer[16];
    volatile char* out = buffer;
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>('A' + i % 26);
    }
    gSink = buffer[0];
}

// A copy whose destination's size the compiler knows and whose length it
// does not: _FORTIFY_SOURCE makes it a checked copy.
__attribute__((noinline)) void OverrunCopy(const char* source, size_t length) {
    char buffer[8];
    memcpy(buffer, source, length);
    gSink = buffer[0];
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    // The length comes from the command line, so neither check can be
    // decided at compile time.
    if (strcmp(commandLine, "guard") == 0) {
        // Above the zero byte; never 0, which reads as "nothing stopped it".
        return static_cast<int>((__stack_chk_guard >> 8) & 0x3fffffff) | 1;
    }
    const char* blank = strchr(commandLine, ' ');
    const size_t length = blank ? strtoul(blank + 1, nullptr, 10) : 0;
    static char source[256];
    memset(source, 'x', sizeof(source));
    if (length > sizeof(source)) {
        return 2;
    }
    if (strncmp(commandLine, "stack ", 6) == 0) {
        OverrunFrame(length);
    } else if (strncmp(commandLine, "memcpy ", 7) == 0) {
        OverrunCopy(source, length);
    }
    return 0;
}

// The hardening flags reach the code and the program's own failure handler
// ends the process: a helper built as the program is (same flags, same
// runtime from devora_win32) writes past a buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/helper_process.h"

extern "C" uintptr_t __stack_chk_guard;

#ifndef DEVORA_OVERRUN_EXE
#error "DEVORA_OVERRUN_EXE must name the overrun helper"
#endif

namespace {

// Windows' code for a failed /GS check, which crash reports show as such.
constexpr DWORD kStackBufferOverrun = 0xC0000409u;

DWORD ExitCodeOf(const std::string& arguments) {
    OwnedProcess helper;
    if (!helper.Start(std::string("\"") + DEVORA_OVERRUN_EXE + "\" " + arguments)) {
        return 0xFFFFFFFFu;
    }
    if (WaitForSingleObject(helper.Handle(), 20000) != WAIT_OBJECT_0) {
        return 0xFFFFFFFEu;
    }
    DWORD code = 0;
    GetExitCodeProcess(helper.Handle(), &code);
    return code;
}

TEST(StackProtector, AnOverrunEndsTheProcessBeforeItReturns) {
    struct Case {
        const char* arguments;
        DWORD exitCode;
    };
    const Case cases[] = {
        {"stack 8", 0},  // within the buffer: nothing to stop
        {"memcpy 8", 0},
        {"stack 64", kStackBufferOverrun},   // over the frame's canary
        {"memcpy 64", kStackBufferOverrun},  // a checked copy (_FORTIFY_SOURCE)
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExitCodeOf(c.arguments), c.exitCode)
            << c.arguments << ": exit code 0x" << std::hex << ExitCodeOf(c.arguments);
    }
}

// A canary known in advance could be written back by the overrun itself.
TEST(StackProtector, TheCanaryDiffersFromRunToRunAndStartsWithAZeroByte) {
    EXPECT_EQ(__stack_chk_guard & 0xff, 0u) << "a string copy could write it back";
    const DWORD first = ExitCodeOf("guard");
    const DWORD second = ExitCodeOf("guard");
    EXPECT_NE(first, second) << "the same canary in two runs";
    EXPECT_NE(first, static_cast<DWORD>((__stack_chk_guard >> 8) & 0x3fffffff) | 1)
        << "the same canary as this process";
}

}  // namespace

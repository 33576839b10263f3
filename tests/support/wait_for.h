#pragma once

#include <windows.h>

// Waits, in steps of `stepMs`, up to `timeoutMs` for `done` to hold; false
// when it never did. For what another process does in its own time.
template <typename Condition>
bool WaitFor(Condition done, DWORD timeoutMs, DWORD stepMs = 50) {
    const DWORD start = GetTickCount();
    while (!done()) {
        if (GetTickCount() - start > timeoutMs) {
            return false;
        }
        Sleep(stepMs);
    }
    return true;
}

// A stand-in for any program the tests need running: a GUI-subsystem process
// (no console, nothing holding the test's pipes) that blocks and never spins.
// With an argument, it first sets the named event so the starter knows it
// runs. It ends by itself after a few minutes should a test fail to end it.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    while (*commandLine == ' ' || *commandLine == '\t') {
        ++commandLine;
    }
    if (*commandLine) {
        HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, commandLine);
        if (ready) {
            SetEvent(ready);
            CloseHandle(ready);
        }
    }
    Sleep(3 * 60 * 1000);
    return 0;
}

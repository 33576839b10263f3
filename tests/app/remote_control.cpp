// devora_remote: drives a running Velloran_DEVORA from outside, as the user
// would through its tray icon, for scripts/run.sh and screenshots.
//   devora_remote show   opens the main window (a left click on the tray icon)
//   devora_remote exit   chooses Exit and waits until the program has ended
// The program may run on the virtual desktop "shell" of `explorer /desktop`:
// its windows are only found from a thread on that desktop.
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

constexpr char kMainTitle[] = "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN";
constexpr UINT kTrayNotify = WM_APP + 1;
constexpr WPARAM kTrayIconId = 0x01010101;
constexpr WORD kExitCommand = 40001;

HWND FindMainWindow() {
    HWND main = FindWindowA("#32770", kMainTitle);
    if (main) {
        return main;
    }
    HDESK shell = OpenDesktopA("shell", 0, FALSE, GENERIC_ALL);
    if (shell && SetThreadDesktop(shell)) {
        main = FindWindowA("#32770", kMainTitle);
    }
    return main;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (strcmp(argv[1], "show") != 0 && strcmp(argv[1], "exit") != 0)) {
        fprintf(stderr, "usage: devora_remote show|exit\n");
        return 2;
    }
    HWND main = FindMainWindow();
    if (!main) {
        fprintf(stderr, "Velloran_DEVORA is not running\n");
        return 1;
    }
    if (strcmp(argv[1], "show") == 0) {
        PostMessageA(main, kTrayNotify, kTrayIconId, WM_LBUTTONUP);
        return 0;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(main, &processId);
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, processId);
    // An open popup menu would swallow the quit that Exit posts: close it.
    PostMessageA(main, WM_CANCELMODE, 0, 0);
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(kExitCommand, 0), 0);
    if (process) {
        // A message box of the program (its disclaimer, a notice) would hold
        // it: give up after a while rather than hang the caller.
        const DWORD waited = WaitForSingleObject(process, 20000);
        CloseHandle(process);
        if (waited != WAIT_OBJECT_0) {
            fprintf(stderr, "Velloran_DEVORA did not end; is a message box open?\n");
            return 1;
        }
    }
    return 0;
}

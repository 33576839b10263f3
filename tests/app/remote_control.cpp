// devora_remote: drives a running Velloran_DEVORA from outside, as the user
// would through its tray icon, for scripts/run.sh and scripts/screenshots.sh.
//   devora_remote show              opens the main window (a left click on the tray icon)
//   devora_remote exit              chooses Exit and waits until the program has ended
//   devora_remote rect CLASS TITLE  prints "X Y WIDTH HEIGHT" of a top-level window
//                                   (TITLE "-": any), in desktop pixels; exit
//                                   status 3 when it exists but is hidden
//   devora_remote row NAME          the same for the main window's list row NAME
// The program may run on the virtual desktop "shell" of `explorer /desktop`:
// its windows are only found from a thread on that desktop. Exit status 1
// when the window (or row) is not there.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <cstring>

#include "support/program_under_test.h"

namespace {

constexpr UINT kTrayNotify = WM_APP + 1;
constexpr WPARAM kTrayIconId = 0x01010101;
constexpr int kProcessListId = 1001;

HWND FindOnDesktop(const char* className, const char* title) {
    HWND found = FindWindowA(className, title);
    if (found) {
        return found;
    }
    HDESK shell = OpenDesktopA("shell", 0, FALSE, GENERIC_ALL);
    if (shell && SetThreadDesktop(shell)) {
        found = FindWindowA(className, title);
    }
    return found;
}

HWND FindMainWindow() {
    return FindOnDesktop("#32770", kMainTitle);
}

void PrintRect(const RECT& r) {
    printf("%ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top);
}

int PrintWindowRect(const char* className, const char* title) {
    HWND window = FindOnDesktop(className, strcmp(title, "-") == 0 ? nullptr : title);
    RECT r;
    if (!window || !GetWindowRect(window, &r)) {
        return 1;
    }
    if (!IsWindowVisible(window)) {
        return 3;
    }
    PrintRect(r);
    return 0;
}

// The list lives in the program: what the list reads and writes must lie in
// the program's memory.
int PrintRowRect(const char* name) {
    HWND main = FindMainWindow();
    HWND list = main ? GetDlgItem(main, kProcessListId) : nullptr;
    if (!list || !IsWindowVisible(list)) {
        return 1;
    }
    DWORD processId = 0;
    GetWindowThreadProcessId(list, &processId);
    HANDLE process =
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, processId);
    if (!process) {
        return 1;
    }
    struct Shared {
        LVFINDINFOA find;
        RECT rect;
        char text[MAX_PATH];
    };
    auto* remote = static_cast<Shared*>(
        VirtualAllocEx(process, nullptr, sizeof(Shared), MEM_COMMIT, PAGE_READWRITE));
    int status = 1;
    if (remote) {
        Shared local = {};
        lstrcpynA(local.text, name, sizeof(local.text));
        local.find.flags = LVFI_STRING;
        local.find.psz = remote->text;
        local.rect.left = LVIR_BOUNDS;
        SIZE_T moved = 0;
        if (WriteProcessMemory(process, remote, &local, sizeof(local), &moved)) {
            const LRESULT row = SendMessageA(list, LVM_FINDITEMA, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(&remote->find));
            if (row >= 0 &&
                SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&remote->rect)) &&
                ReadProcessMemory(process, &remote->rect, &local.rect, sizeof(RECT), &moved)) {
                MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&local.rect), 2);
                PrintRect(local.rect);
                status = 0;
            }
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return status;
}

int Exit(HWND main) {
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

}  // namespace

int main(int argc, char** argv) {
    const char* command = argc > 1 ? argv[1] : "";
    if (strcmp(command, "rect") == 0 && argc == 4) {
        return PrintWindowRect(argv[2], argv[3]);
    }
    if (strcmp(command, "row") == 0 && argc == 3) {
        return PrintRowRect(argv[2]);
    }
    if (argc != 2 || (strcmp(command, "show") != 0 && strcmp(command, "exit") != 0)) {
        fprintf(stderr, "usage: devora_remote show|exit|rect CLASS TITLE|row NAME\n");
        return 2;
    }
    HWND main = FindMainWindow();
    if (!main) {
        fprintf(stderr, "Velloran_DEVORA is not running\n");
        return 1;
    }
    if (strcmp(command, "show") == 0) {
        PostMessageA(main, kTrayNotify, kTrayIconId, WM_LBUTTONUP);
        return 0;
    }
    return Exit(main);
}

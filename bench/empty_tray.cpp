// The yardstick of the idle benchmark, the floor of a tray program that
// watches for new programs: a hidden window with the same tray icon,
// one-second timer and priorities as the program, the plainest message loop,
// and one look at the running processes each tick (one EnumProcesses, the
// least such a watch must do). Whatever the program costs beyond this between
// its cycles is its own.
#include <windows.h>
#include <psapi.h>
#include <shellapi.h>

#include "app/own_priority.h"

namespace {

LRESULT CALLBACK EmptyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        // The same buffer as the program's: 0x4000 bytes of process ids.
        static DWORD ids[4096];
        DWORD bytes = 0;
        EnumProcesses(ids, sizeof(ids), &bytes);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = EmptyWindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = "DevoraEmptyTray";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowA("DevoraEmptyTray", "empty tray", WS_OVERLAPPEDWINDOW, 0, 0, 100,
                                100, nullptr, nullptr, instance, nullptr);
    NOTIFYICONDATAA tray = {};
    tray.cbSize = NOTIFYICONDATAA_V2_SIZE;
    tray.hWnd = window;
    tray.uID = 1;
    tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray.uCallbackMessage = WM_APP + 1;
    tray.hIcon = LoadIconA(nullptr, IDI_APPLICATION);
    lstrcpynA(tray.szTip, "empty tray", sizeof(tray.szTip));
    Shell_NotifyIconA(NIM_ADD, &tray);
    SetTimer(window, 0, 1000, nullptr);
    RaiseOwnPriority();
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    Shell_NotifyIconA(NIM_DELETE, &tray);
    return 0;
}

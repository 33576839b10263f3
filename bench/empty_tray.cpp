// The yardstick of the idle benchmark: a tray program with the same hidden
// window, tray icon, one-second timer, message loop and priorities as the
// program, and nothing else. Whatever the program costs beyond this between
// its cycles is its own.
#include <windows.h>
#include <shellapi.h>

#include "app/message_loop.h"
#include "app/own_priority.h"

namespace {

LRESULT CALLBACK EmptyWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_TIMER) {
        return 0;  // the tick, and nothing to do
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
    RunMessageLoop();
    Shell_NotifyIconA(NIM_DELETE, &tray);
    return 0;
}

#include "ui/main_dialog.h"

#include <commctrl.h>

#include "win/shared_resources.h"
#include "win/dialog_window.h"
#include "res/resource.h"
#include "rules/win32/enforcement.h"
#include "rules/priority_table.h"
#include "ui/main_commands.h"
#include "ui/process_list.h"
#include "ui/refresh_cycle.h"

namespace {

// The shell's "TaskbarCreated" message: a number registered by name, the same
// in every process.
UINT gTaskbarCreatedMessage = 0;
TaskbarRestartHandler gTaskbarRestartHandler = nullptr;

// Lets the shell's message through to an elevated window (Windows 7 on;
// earlier systems have no such filter and deliver it anyway).
void AcceptTaskbarCreated(HWND window) {
    using MessageFilter = BOOL(WINAPI*)(HWND, UINT, DWORD, void*);
    constexpr DWORD kAllow = 1;  // MSGFLT_ALLOW
    const FARPROC found =
        GetProcAddress(GetModuleHandleA("user32.dll"), "ChangeWindowMessageFilterEx");
    if (found) {
        reinterpret_cast<MessageFilter>(reinterpret_cast<void*>(found))(
            window, gTaskbarCreatedMessage, kAllow, nullptr);
    }
}

void FitProcessListToClient(HWND dialog) {
    RECT client;
    GetClientRect(dialog, &client);
    SetWindowPos(GetDlgItem(dialog, IDC_PROCESS_LIST), HWND_TOP, 0, 0, client.right, client.bottom,
                 SWP_SHOWWINDOW);
}

void OnInitDialog(HWND dialog) {
    AcceptTaskbarCreated(dialog);
    SetupDialogWindow(dialog, "Main - OSTREVIN", false, SW_SHOWNORMAL);
    SetupProcessListColumns(dialog);
    FitProcessListToClient(dialog);
    // The list shows the classes as they were before this first pass, until
    // the first cycle refreshes it a second later.
    RefreshProcessList(dialog);
    ApplyRequestedPriorities(dialog);
    ShowWindow(dialog, SW_HIDE);
}

void OnTrayNotify(HWND dialog, WPARAM iconId, LPARAM mouseMessage) {
    if (iconId != kTrayIconId) {
        return;
    }
    // A dialog or box over the main window disables it. The icon then brings
    // that popup forward: opening the tray menu would let the user start a
    // second Links or Donate dialog inside the first, and closing the inner
    // one would enable the main window under the outer one.
    if (!IsWindowEnabled(dialog)) {
        if (mouseMessage == WM_LBUTTONUP || mouseMessage == WM_RBUTTONUP) {
            SetForegroundWindow(GetLastActivePopup(dialog));
        }
        return;
    }
    switch (mouseMessage) {
        case WM_LBUTTONUP:
            SetForegroundWindow(dialog);
            ShowWindow(dialog, SW_SHOWNORMAL);
            break;
        case WM_RBUTTONUP:
            ShowPopupMenu(dialog, IDM_SYSTRAY);
            break;
        default:
            break;
    }
}

void OnNotify(HWND dialog, const NMHDR* header) {
    switch (header->code) {
        case NM_RCLICK:
            ShowPopupMenu(dialog, IDM_LISTVIEW);
            break;
        case NM_DBLCLK:
            RunMainCommand(dialog, ID_SET_PRIORITY);
            break;
        default:
            break;
    }
}

INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog);
            return FALSE;
        case WM_SIZE:
            FitProcessListToClient(dialog);
            return FALSE;
        case WM_CLOSE:
            // The program lives on in the notification area; Exit ends it.
            ShowWindow(dialog, SW_HIDE);
            return FALSE;
        case WM_QUERYENDSESSION:
            PostQuitMessage(0);
            return FALSE;
        case WM_NOTIFY:
            OnNotify(dialog, reinterpret_cast<const NMHDR*>(lParam));
            return FALSE;
        case WM_COMMAND:
            RunMainCommand(dialog, LOWORD(wParam));
            return FALSE;
        case WM_TIMER:
            OnRefreshTimerTick(dialog);
            return FALSE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
            return GreyDialogColour(message, wParam);
        case WM_TRAYNOTIFY:
            OnTrayNotify(dialog, wParam, lParam);
            return FALSE;
        default:
            if (gTaskbarCreatedMessage != 0 && message == gTaskbarCreatedMessage &&
                gTaskbarRestartHandler) {
                gTaskbarRestartHandler();
            }
            return FALSE;
    }
}

}  // namespace

HWND CreateMainWindow() {
    gTaskbarCreatedMessage = RegisterWindowMessageA("TaskbarCreated");
    return CreateDialogParamA(gShared.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc,
                              0);
}

void SetTaskbarRestartHandler(TaskbarRestartHandler handler) {
    gTaskbarRestartHandler = handler;
}

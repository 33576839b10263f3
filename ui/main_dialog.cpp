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

// Where the list's menu opens for the keyboard: at the row its commands act
// on (the selection mark, as for Set Priority), scrolled into view, beside
// the row's file name and half-way down the row; at the list's top-left
// corner when no row is marked.
POINT ListMenuPointForKeyboard(HWND list) {
    POINT at = {0, 0};
    const int row = static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0));
    if (row >= 0) {
        SendMessageA(list, LVM_ENSUREVISIBLE, row, FALSE);
        RECT label = {};
        label.left = LVIR_LABEL;
        if (SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label))) {
            RECT client = {};
            GetClientRect(list, &client);
            at.x = label.left < client.left ? client.left : label.left;
            at.y = (label.top + label.bottom) / 2;
            if (at.y < client.top || at.y >= client.bottom) {
                at.y = client.top;
            }
        }
    }
    ClientToScreen(list, &at);
    return at;
}

void ShowListMenuForKeyboard(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_PROCESS_LIST);
    ShowPopupMenuAt(dialog, IDM_LISTVIEW, ListMenuPointForKeyboard(list));
}

void OnNotify(HWND dialog, const NMHDR* header) {
    switch (header->code) {
        case LVN_KEYDOWN:
            // Wine makes no WM_CONTEXTMENU of the menu key, so its press
            // opens the menu; the menu's own loop then takes the release,
            // from which Windows would have made a second one.
            if (reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey == VK_APPS) {
                ShowListMenuForKeyboard(dialog);
            }
            break;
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

// Shift+F10 reaches the dialog from the list as WM_CONTEXTMENU at (-1, -1),
// and so does the menu key's release on Windows. A right click has already
// opened the menu on NM_RCLICK; the WM_CONTEXTMENU the list sends after it,
// at the mouse, is left alone.
void OnContextMenu(HWND dialog, HWND source, LPARAM position) {
    const bool fromKeyboard =
        static_cast<short>(LOWORD(position)) == -1 && static_cast<short>(HIWORD(position)) == -1;
    if (source == GetDlgItem(dialog, IDC_PROCESS_LIST) && fromKeyboard) {
        ShowListMenuForKeyboard(dialog);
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
        case WM_CONTEXTMENU:
            OnContextMenu(dialog, reinterpret_cast<HWND>(wParam), lParam);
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

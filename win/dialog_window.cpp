#include "win/dialog_window.h"

#include <cstdio>

#include "win/shared_resources.h"
#include "base/product.h"
#include "win/scoped_handles.h"

namespace {

// Pulls one edge back into [low, high - size]. A window larger than the range
// starts at its low edge, so its title bar and left edge stay reachable; it
// sticks out on the other side.
LONG KeepInside(LONG position, LONG size, LONG low, LONG high) {
    if (position + size > high) {
        position = high - size;
    }
    if (position < low) {
        position = low;
    }
    return position;
}

void CentreOverOwner(HWND window, HWND owner, int showCommand) {
    RECT own;
    RECT ownerRect;
    GetWindowRect(window, &own);
    GetWindowRect(owner, &ownerRect);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const LONG ownerWidth = ownerRect.right - ownerRect.left;
    const LONG ownerHeight = ownerRect.bottom - ownerRect.top;

    // The owner may be hidden or minimised: its normal position is where the
    // user last saw it.
    WINDOWPLACEMENT ownerPlacement = {};
    ownerPlacement.length = sizeof(ownerPlacement);
    GetWindowPlacement(owner, &ownerPlacement);
    LONG x = ownerPlacement.rcNormalPosition.left + ownerWidth / 2 - width / 2;
    LONG y = ownerPlacement.rcNormalPosition.top + ownerHeight / 2 - height / 2;

    RECT workArea = {};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    x = KeepInside(x, width, workArea.left, workArea.right);
    y = KeepInside(y, height, workArea.top, workArea.bottom);

    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(window, &placement);
    placement.length = sizeof(placement);
    placement.flags = 0;
    placement.showCmd = showCommand;
    placement.rcNormalPosition = {x, y, x + width, y + height};
    SetWindowPlacement(window, &placement);
    ShowWindow(window, showCommand);
}

}  // namespace

void SetupDialogWindow(HWND window, const char* subTitle, bool centreOverOwner, int showCommand) {
    char title[512];
    snprintf(title, sizeof(title), "%s - %s", kProductTitle, subTitle);
    SetWindowTextA(window, title);
    SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(gShared.applicationIcon));
    SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(gShared.applicationIcon));

    HWND owner = centreOverOwner ? GetParent(window) : nullptr;
    if (owner) {
        CentreOverOwner(window, owner, showCommand);
    }
}

void ShowPopupMenu(HWND owner, int menuResource) {
    POINT cursor = {};
    GetCursorPos(&cursor);
    ShowPopupMenuAt(owner, menuResource, cursor);
}

void ShowPopupMenuAt(HWND owner, int menuResource, POINT screenPoint) {
    const ScopedMenu menu(LoadMenuA(gShared.instance, MAKEINTRESOURCEA(menuResource)));
    HMENU popup = GetSubMenu(menu.Get(), 0);
    // Without the foreground the menu would not close when the user clicks
    // elsewhere (a tray menu's owner is usually hidden).
    SetForegroundWindow(owner);
    TrackPopupMenu(popup, 0, screenPoint.x, screenPoint.y, 0, owner, nullptr);
    SetForegroundWindow(owner);
}

INT_PTR GreyDialogColour(UINT message, WPARAM wParam) {
    switch (message) {
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetBkColor(dc, kDialogGrey);
            SetBkMode(dc, TRANSPARENT);
            return reinterpret_cast<INT_PTR>(gShared.dialogBrush);
        }
        case WM_CTLCOLORDLG:
            return reinterpret_cast<INT_PTR>(gShared.dialogBrush);
        default:
            return 0;
    }
}

#include "app/tray_icon.h"

#include "app/app_state.h"
#include "app/product.h"

static_assert(kTrayDataSize <= sizeof(NOTIFYICONDATAA), "the layout is a prefix of the struct");

void FillTrayIconData(NOTIFYICONDATAA* data, HWND window, HICON icon) {
    ZeroMemory(data, sizeof(*data));
    data->cbSize = kTrayDataSize;
    data->hWnd = window;
    data->uID = kTrayIconId;
    data->uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    data->uCallbackMessage = WM_TRAYNOTIFY;
    data->hIcon = icon;
    // The tip of the oldest layout holds 64 characters; keep to that.
    lstrcpynA(data->szTip, kProductTitle, 64);
}

void AddTrayIcon() {
    FillTrayIconData(&gApp.trayData, gApp.mainWindow, gApp.applicationIcon);
    Shell_NotifyIconA(NIM_ADD, &gApp.trayData);
}

void RemoveTrayIcon() {
    Shell_NotifyIconA(NIM_DELETE, &gApp.trayData);
}

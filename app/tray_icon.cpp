#include "app/tray_icon.h"

#include "ui/main_dialog.h"
#include "win/shared_resources.h"
#include "base/product.h"

static_assert(kTrayDataSize <= sizeof(NOTIFYICONDATAA), "the layout is a prefix of the struct");

namespace {

// What was given to the shell, so that the icon can be deleted again.
NOTIFYICONDATAA gTrayData;

}  // namespace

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
    FillTrayIconData(&gTrayData, gShared.mainWindow, gShared.applicationIcon);
    Shell_NotifyIconA(NIM_ADD, &gTrayData);
}

void RemoveTrayIcon() {
    Shell_NotifyIconA(NIM_DELETE, &gTrayData);
    gTrayData = NOTIFYICONDATAA{};
}

const NOTIFYICONDATAA& TrayIconData() {
    return gTrayData;
}

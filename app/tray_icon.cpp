#include "app/tray_icon.h"

#include "ui/main_dialog.h"
#include "win/shared_resources.h"
#include "base/product.h"

static_assert(kTrayDataSize <= sizeof(NOTIFYICONDATAA), "the layout is a prefix of the struct");

namespace {

// What was given to the shell, so that the icon can be deleted again.
NOTIFYICONDATAA gTrayData;

BOOL NotifyShell(DWORD message, NOTIFYICONDATAA* data) {
    return Shell_NotifyIconA(message, data);
}

TrayNotifier gTrayNotifier = NotifyShell;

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
    // The application icon is loaded at the system's small-icon size, the size
    // the notification area draws: no stretching above 96 dpi.
    FillTrayIconData(&gTrayData, gShared.mainWindow, gShared.applicationIcon);
    gTrayNotifier(NIM_ADD, &gTrayData);
}

void RemoveTrayIcon() {
    gTrayNotifier(NIM_DELETE, &gTrayData);
    gTrayData = NOTIFYICONDATAA{};
}

TrayNotifier SetTrayNotifier(TrayNotifier notifier) {
    TrayNotifier previous = gTrayNotifier;
    gTrayNotifier = notifier ? notifier : NotifyShell;
    return previous;
}

const NOTIFYICONDATAA& TrayIconData() {
    return gTrayData;
}

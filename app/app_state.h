#pragma once

#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

// Private window messages.
constexpr UINT WM_TRAYNOTIFY = WM_APP + 1;        // tray icon callback
constexpr UINT WM_LINKS_REFRESH = WM_APP + 2;     // Links dialog: re-check the shortcuts
constexpr UINT WM_SELECT_PATH_TEXT = WM_APP + 3;  // Set Priority dialog: select the path

constexpr UINT kTrayIconId = 0x01010101;
constexpr COLORREF kDialogGrey = RGB(192, 192, 192);
constexpr int kTextBufferLength = 4096;

// All program-wide state. Start-up clears it before anything else.
struct AppState {
    HINSTANCE instance;
    HWND mainWindow;
    HICON applicationIcon;         // resource 103 at 16 x 16
    HIMAGELIST priorityImageList;  // owned by the process list once attached
    HICON priorityIcons[6];
    NOTIFYICONDATAA trayData;
    HBRUSH dialogBrush;  // background of the grey dialogs
    int refreshCountdown;
    unsigned cyclesSinceCompaction;
    char text[kTextBufferLength];
};

extern AppState gApp;

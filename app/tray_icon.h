#pragma once

#include <windows.h>
#include <shellapi.h>

// The notification data in its Windows 2000 layout ("version 2"): the size the
// shell expects for that layout in this build (488 bytes in a 32-bit build,
// 504 in an x64 one), so an older shell reads it the same way.
constexpr DWORD kTrayDataSize = NOTIFYICONDATAA_V2_SIZE;

// Fills the notification data of the program's one tray icon: identifier
// kTrayIconId, callback WM_TRAYNOTIFY, the given icon and the product title as
// tip; every other field zero.
void FillTrayIconData(NOTIFYICONDATAA* data, HWND window, HICON icon);

// Adds the icon for the main window, keeping its data so that RemoveTrayIcon
// can delete it; also when the shell has made a new notification area.
// Failures are not reported: the program still works from its main window,
// which nothing else opens, so there is no better place to say so.
void AddTrayIcon();
void RemoveTrayIcon();

// Hands a notification to the shell (Shell_NotifyIconA). Tests replace it to
// see the calls without a notification area; null restores the shell's.
// Returns the previous one.
using TrayNotifier = BOOL (*)(DWORD message, NOTIFYICONDATAA* data);
TrayNotifier SetTrayNotifier(TrayNotifier notifier);

// The data of the last AddTrayIcon; all zero before the first.
const NOTIFYICONDATAA& TrayIconData();

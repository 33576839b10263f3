#pragma once

#include <windows.h>

// The tray icon's callback message, and the icon's identifier in it.
constexpr UINT WM_TRAYNOTIFY = WM_APP + 1;
constexpr UINT kTrayIconId = 0x01010101;

// The main window (template 102), created hidden: it fills the process list,
// runs the first enforcement pass, answers the tray icon, runs the refresh
// countdown and dispatches every menu command. Closing it hides it again.
// Null when it cannot be created.
HWND CreateMainWindow();

// What puts the tray icon back when the shell makes a new notification area
// (its "TaskbarCreated" message, after Explorer restarted): the icons of the
// old one are gone with it. Start-up names it; null forgets it.
using TaskbarRestartHandler = void (*)();
void SetTaskbarRestartHandler(TaskbarRestartHandler handler);

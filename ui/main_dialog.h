#pragma once

#include <windows.h>

// Dialog procedure of template 102, the main window: created hidden by
// start-up, opened from the tray icon, hidden again when closed. It fills the
// process list, runs the first enforcement pass, answers the tray icon, runs
// the refresh countdown and dispatches every menu command.
INT_PTR CALLBACK MainDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#pragma once

#include <windows.h>

// Everything before the message loop: shared resources, the first-run
// disclaimer, the hidden main window with its first enforcement pass, the
// tray icon, the refresh timer and the program's own priority. False when the
// program must end at once with result 0 (disclaimer declined, or no main
// window); everything made so far has then been released.
bool StartUp(HINSTANCE instance);

#pragma once

#include <windows.h>

// `pixels` as drawn at 96 dpi, scaled to the screen's DPI. Text, and so every
// dialog, grows with the DPI; sizes the program gives in pixels (column
// widths, pictures) must grow with it. The program is system DPI aware, so
// the screen's DPI is the one every window has.
int ScaledFrom96Dpi(HWND window, int pixels);

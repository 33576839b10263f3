/*
 * Scales pixel sizes from 96 dpi to the DPI the window's device context reports.
 */
#include "win/screen_dpi.h"

int ScaledFrom96Dpi(HWND window, int pixels) {
    HDC dc = GetDC(window);
    const int dpi = dc ? GetDeviceCaps(dc, LOGPIXELSX) : 0;
    if (dc) {
        ReleaseDC(window, dc);
    }
    // With no DC or DPI the size stays unscaled; 100 at 120 dpi gives 125.
    return dpi > 0 ? MulDiv(pixels, dpi, 96) : pixels;
}

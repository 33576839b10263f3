#pragma once

#include <windows.h>

// Re-checks every shortcut against its box (the registry is not read again).
constexpr UINT WM_LINKS_REFRESH = WM_APP + 2;

// The Links dialog (template 107), modal over `owner` (null at the first run):
// one box per shortcut folder; "Process" makes every folder agree with its
// box. Returns when the dialog is closed.
// DialogBoxParamA's result: 0, or -1 when the dialog cannot be made.
INT_PTR ShowLinksDialog(HWND owner);

// The same dialog without a modal loop of its own, shown; the caller pumps
// its messages and destroys it. For looking at the dialog while it is up.
HWND CreateLinksDialog(HWND owner);

#pragma once

#include <windows.h>

// The Donate dialog (template 106), modal over `owner` (command 40020). Ends
// only from its close box or Alt+F4.
// DialogBoxParamA's result: 0, or -1 when the dialog cannot be made.
INT_PTR ShowDonateDialog(HWND owner);

// The same dialog without a modal loop of its own; the caller pumps its
// messages and destroys it. For looking at the dialog while it is up.
HWND CreateDonateDialog(HWND owner);

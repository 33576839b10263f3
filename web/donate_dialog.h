#pragma once

#include <windows.h>

// Dialog procedure of template 106 (the Donate dialog), opened modally from
// the main window (command 40020).
INT_PTR CALLBACK DonateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

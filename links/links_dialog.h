#pragma once

#include <windows.h>

// Dialog procedure of template 107 (the Links dialog), opened modally with
// DialogBoxParamA from the main window (command 40016) and from the first run.
INT_PTR CALLBACK LinksDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

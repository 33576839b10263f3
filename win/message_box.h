#pragma once

#include <windows.h>

// Every message of the program is a modal box captioned with the product title.
int ShowMessage(HWND owner, const char* text, UINT flags);

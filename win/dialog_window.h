#pragma once

#include <windows.h>

// Title "<product> - <subTitle>", the application icon as small and big icon,
// and, when asked and the dialog has an owner, centring over the owner inside
// the work area.
void SetupDialogWindow(HWND window, const char* subTitle, bool centreOverOwner, int showCommand);

// Shows the first submenu of a menu resource at the cursor; the chosen item
// reaches the owner as WM_COMMAND.
void ShowPopupMenu(HWND owner, int menuResource);
// The same with the menu's top-left corner at a point of the screen: where
// the keyboard asked for the menu, which the cursor knows nothing of.
void ShowPopupMenuAt(HWND owner, int menuResource, POINT screenPoint);

// The grey look of the main, Links and Set Priority dialogs: answers
// WM_CTLCOLORSTATIC and WM_CTLCOLORDLG with the dialog brush. Returns 0 for
// every other message, so a dialog procedure can return its result directly.
INT_PTR GreyDialogColour(UINT message, WPARAM wParam);

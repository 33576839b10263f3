#pragma once

#include <windows.h>
#include <commctrl.h>

// The background colour of the grey dialogs and of the process list.
constexpr COLORREF kDialogGrey = RGB(192, 192, 192);

// What the whole run shares, and nothing else: made by start-up, released at
// shutdown. Every feature keeps the rest of its state to itself.
struct SharedResources {
    HINSTANCE instance;
    HWND mainWindow;
    HICON applicationIcon;         // resource 103 at the small-icon size
    HBRUSH dialogBrush;            // background of the grey dialogs
    HIMAGELIST priorityImageList;  // owned by the process list once attached
};

extern SharedResources gShared;

// The common controls, COM, the grey dialog brush and the application icon,
// created into gShared (whose instance is set first).
void CreateSharedResources();
// Releases what CreateSharedResources made; the reverse order.
void ReleaseSharedResources();

// The six priority icons as one image list at the system's small-icon size
// (16 x 16 at 96 dpi), image index 0 (idle) to 5 (realtime). Null when the
// list cannot be created; the icons loaded for it are released either way
// (the list keeps copies).
HIMAGELIST CreatePriorityImageList();

#pragma once

#include <windows.h>
#include <commctrl.h>

// The common controls, taken at run time from the system folder and from
// nowhere else. comctl32 is not one of Windows' known DLLs and the manifest
// asks for no side-by-side version, so a static import would be looked for
// beside the program first: a comctl32.dll lying in the same download folder
// would run inside the program before its first line. The program therefore
// imports nothing from comctl32 and calls it only through these functions
// (the classic version 5 controls, as the manifest implies).

// Loads comctl32.dll from the system folder (once per run; it stays loaded)
// and registers the control classes. False when the library or its
// InitCommonControls cannot be found; the dialogs with a list then cannot be
// created either, which their own creators report.
bool InitCommonControlsFromSystem();

// ImageList_Create, ImageList_ReplaceIcon(list, -1, icon) and
// ImageList_Destroy of the system's comctl32 (loaded on first use). Without
// the library: no list (null), -1 and false, as the calls themselves fail.
HIMAGELIST CreateImageList(int width, int height, UINT flags, int initial, int grow);
int AppendIconToImageList(HIMAGELIST list, HICON icon);
bool DestroyImageList(HIMAGELIST list);

#pragma once

#include <windows.h>
#include <commctrl.h>

// What every window of the program shares: the common controls, COM, the
// grey dialog brush and the application icon, created into the AppState.
void CreateSharedResources();
// Releases what CreateSharedResources made; the reverse order.
void ReleaseSharedResources();

// The six priority icons as one image list, image index 0 (idle) to 5
// (realtime). Null when the list cannot be created; the icons loaded for it
// are released either way (the list keeps copies).
HIMAGELIST CreatePriorityImageList();

/*
 * Creates and releases the resources kept in the global AppState: the common controls, COM for
 * this thread, the grey dialog brush, the application icon, and the image list of the six priority
 * icons. CreatePriorityImageList uses gApp.priorityIcons only as scratch: it loads the icons, adds
 * them to the list and destroys them at once.
 */
#include "app/shared_resources.h"

#include <objbase.h>

#include "app/app_state.h"
#include "res/resource.h"

namespace {

// Load order is image order: the priority table's image indices point here.
constexpr int kPriorityIconIds[] = {
    IDI_PRIORITY_IDLE,         IDI_PRIORITY_BELOW_NORMAL, IDI_PRIORITY_NORMAL,
    IDI_PRIORITY_ABOVE_NORMAL, IDI_PRIORITY_HIGH,         IDI_PRIORITY_REALTIME,
};
// Ties the length of the id table to that of the icon array.
static_assert(sizeof(kPriorityIconIds) / sizeof(kPriorityIconIds[0]) ==
                  sizeof(AppState::priorityIcons) / sizeof(AppState::priorityIcons[0]),
              "one icon per priority level");

// A fixed 16 by 16 image from the program's own resources; a failed load gives null.
HICON LoadSmallIcon(int id) {
    return static_cast<HICON>(
        LoadImageA(gApp.instance, MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
}

}  // namespace

void CreateSharedResources() {
    InitCommonControls();
    CoInitialize(nullptr);
    gApp.dialogBrush = CreateSolidBrush(kDialogGrey);
    gApp.applicationIcon = LoadSmallIcon(IDI_APPLICATION_ICON);
}

void ReleaseSharedResources() {
    // Null checks let release follow a start that got only partway, and each handle is cleared so
    // it is never destroyed twice.
    if (gApp.applicationIcon) {
        DestroyIcon(gApp.applicationIcon);
        gApp.applicationIcon = nullptr;
    }
    if (gApp.dialogBrush) {
        DeleteObject(gApp.dialogBrush);
        gApp.dialogBrush = nullptr;
    }
    CoUninitialize();
}

HIMAGELIST CreatePriorityImageList() {
    for (int i = 0; i < 6; ++i) {
        gApp.priorityIcons[i] = LoadSmallIcon(kPriorityIconIds[i]);
    }
    HIMAGELIST list = ImageList_Create(16, 16, ILC_MASK | ILC_COLORDDB, 2, 0);
    for (HICON& icon : gApp.priorityIcons) {
        if (list) {
            // Index -1 appends, so images take the table order from idle to realtime.
            ImageList_ReplaceIcon(list, -1, icon);
        }
        // Destroyed even when no list exists, so a failed list leaks no icon.
        if (icon) {
            DestroyIcon(icon);
            icon = nullptr;
        }
    }
    return list;
}

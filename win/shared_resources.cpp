/*
 * Creates and frees the run-wide resources in gShared and builds the priority image list.
 * CreateSharedResources sets up the common controls and COM, then the grey brush and the
 * application icon, which is loaded from gShared.instance, so that field must be set first. Every
 * icon here is loaded at the system's small-icon size, so the list's images and the icons match.
 */
#include "win/shared_resources.h"

#include <objbase.h>

#include "res/resource.h"
#include "win/common_controls.h"

SharedResources gShared;

namespace {

// Load order is image order: the priority table's image indices point here.
constexpr int kPriorityIconIds[] = {
    IDI_PRIORITY_IDLE,         IDI_PRIORITY_BELOW_NORMAL, IDI_PRIORITY_NORMAL,
    IDI_PRIORITY_ABOVE_NORMAL, IDI_PRIORITY_HIGH,         IDI_PRIORITY_REALTIME,
};

// The system's small-icon size: 16 at 96 dpi, more above it (20 at 120, 24
// at 144, 32 at 192), where the resources hold an image drawn for it.
SIZE SmallIconSize() {
    return {GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON)};
}

HICON LoadSmallIcon(int id) {
    const SIZE size = SmallIconSize();
    // Asks for exactly that size, so the resource image drawn for it is chosen; the result is null
    // when loading fails.
    return static_cast<HICON>(LoadImageA(gShared.instance, MAKEINTRESOURCEA(id), IMAGE_ICON,
                                         size.cx, size.cy, LR_DEFAULTCOLOR));
}

}  // namespace

void CreateSharedResources() {
    InitCommonControlsFromSystem();
    CoInitialize(nullptr);
    gShared.dialogBrush = CreateSolidBrush(kDialogGrey);
    gShared.applicationIcon = LoadSmallIcon(IDI_APPLICATION_ICON);
}

void ReleaseSharedResources() {
    // Each handle is nulled once freed, so a later call skips it.
    if (gShared.applicationIcon) {
        DestroyIcon(gShared.applicationIcon);
        gShared.applicationIcon = nullptr;
    }
    if (gShared.dialogBrush) {
        DeleteObject(gShared.dialogBrush);
        gShared.dialogBrush = nullptr;
    }
    CoUninitialize();
}

HIMAGELIST CreatePriorityImageList() {
    // Sized from the id table, one slot per priority.
    HICON icons[sizeof(kPriorityIconIds) / sizeof(kPriorityIconIds[0])];
    for (size_t i = 0; i < sizeof(icons) / sizeof(icons[0]); ++i) {
        icons[i] = LoadSmallIcon(kPriorityIconIds[i]);
    }
    const SIZE size = SmallIconSize();
    HIMAGELIST list = CreateImageList(size.cx, size.cy, ILC_MASK | ILC_COLORDDB, 2, 0);
    for (HICON icon : icons) {
        if (list) {
            AppendIconToImageList(list, icon);
        }
        // Every icon is destroyed even when the list could not be made, so none is left behind.
        if (icon) {
            DestroyIcon(icon);
        }
    }
    return list;
}

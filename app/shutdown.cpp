#include "app/shutdown.h"

#include <windows.h>

#include "win/file_replace.h"
#include "win/shared_resources.h"
#include "app/own_priority.h"
#include "app/tray_icon.h"
#include "rules/data_file.h"
#include "ui/main_dialog.h"
#include "ui/refresh_cycle.h"

void RotateDataFileBackups() {
    // Rotating a DataFile that equals ".old" would push the last different
    // content out of ".old.old": after an emptied or damaged DataFile, two
    // Exits would otherwise leave the loss in every copy. A DataFile that is
    // missing or cannot be read has nothing to add either.
    if (CompareFiles(kDataFileName, kDataFileBackupName) != FileComparison::Different) {
        return;
    }
    // Each copy is made beside its target and moved over it in one step, so
    // a kill during the rotation leaves every backup whole; ".old" is
    // replaced only once ".old.old" holds its content, so a step that fails
    // (a backup held open by another program for longer than the wait)
    // pushes no generation out.
    RotateCopies(kDataFileName, kDataFileBackupName, kDataFileOlderBackupName);
}

int ShutDown() {
    KillTimer(gShared.mainWindow, kRefreshTimerId);
    EndDialog(gShared.mainWindow, 0);
    // The process list goes with the window, and the image list with it.
    DestroyWindow(gShared.mainWindow);
    gShared.mainWindow = nullptr;
    gShared.priorityImageList = nullptr;
    SetTaskbarRestartHandler(nullptr);
    RemoveTrayIcon();
    RestoreOwnPriority();
    RotateDataFileBackups();
    ReleaseSharedResources();
    return 1;
}

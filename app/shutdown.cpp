#include "app/shutdown.h"

#include <windows.h>

#include "win/shared_resources.h"
#include "app/own_priority.h"
#include "win/shared_resources.h"
#include "app/tray_icon.h"
#include "rules/data_file.h"
#include "ui/main_dialog.h"
#include "ui/refresh_cycle.h"

namespace {

constexpr char kBackupName[] = "Velloran_DEVORA.dta.txt.old";
constexpr char kOlderBackupName[] = "Velloran_DEVORA.dta.txt.old.old";

}  // namespace

void RotateDataFileBackups() {
    CopyFileA(kBackupName, kOlderBackupName, FALSE);
    CopyFileA(kDataFileName, kBackupName, FALSE);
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

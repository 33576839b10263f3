#include "app/shutdown.h"

#include <windows.h>

#include "app/app_state.h"
#include "app/own_priority.h"
#include "app/shared_resources.h"
#include "app/tray_icon.h"
#include "rules/data_file.h"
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
    KillTimer(gApp.mainWindow, kRefreshTimerId);
    EndDialog(gApp.mainWindow, 0);
    // The process list goes with the window, and the image list with it.
    DestroyWindow(gApp.mainWindow);
    gApp.mainWindow = nullptr;
    gApp.priorityImageList = nullptr;
    RemoveTrayIcon();
    RestoreOwnPriority();
    RotateDataFileBackups();
    ReleaseSharedResources();
    return 1;
}

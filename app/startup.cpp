#include "app/startup.h"

#include "win/shared_resources.h"
#include "app/first_run.h"
#include "win/message_box.h"
#include "app/own_priority.h"
#include "win/shared_resources.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "rules/win32/data_file_leftovers.h"
#include "ui/main_dialog.h"
#include "ui/refresh_cycle.h"

bool StartUp(HINSTANCE instance) {
    gShared = SharedResources{};
    ResetRefreshCounters();
    gShared.instance = instance;
    CreateSharedResources();
    // The disclaimer and the Links dialog it may open use the brush and icon.
    if (!CheckTermsAccepted()) {
        ReleaseSharedResources();
        return false;
    }

    // A replacement cut short by a kill or a power cut may have left the
    // DataFile under its copy's name: the first reading must find it.
    PutBackLeftoverDataFiles();
    gShared.priorityImageList = CreatePriorityImageList();
    gShared.mainWindow = CreateMainWindow();
    if (!gShared.mainWindow) {
        ShowMessage(nullptr, "ERROR(S): could not create dialog.", MB_ICONWARNING);
        if (gShared.priorityImageList) {
            ImageList_Destroy(gShared.priorityImageList);
            gShared.priorityImageList = nullptr;
        }
        ReleaseSharedResources();
        return false;
    }
    ShowWindow(gShared.mainWindow, SW_HIDE);
    // Explorer may restart while the program runs, taking the icon with it;
    // without the icon only the Task Manager could end a realtime program.
    SetTaskbarRestartHandler(AddTrayIcon);
    AddTrayIcon();
    // Without the timer nothing would ever be enforced again; the quit this
    // posts ends the loop at its first pass, through the normal shutdown.
    RestartRefreshTimerOrQuit(gShared.mainWindow);
    RaiseOwnPriority();
    return true;
}

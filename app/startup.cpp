#include "app/startup.h"

#include "app/app_state.h"
#include "app/first_run.h"
#include "app/message_box.h"
#include "app/own_priority.h"
#include "app/shared_resources.h"
#include "app/tray_icon.h"
#include "res/resource.h"
#include "ui/main_dialog.h"
#include "ui/refresh_cycle.h"

bool StartUp(HINSTANCE instance) {
    gApp = AppState{};
    gApp.instance = instance;
    CreateSharedResources();
    // The disclaimer and the Links dialog it may open use the brush and icon.
    if (!CheckTermsAccepted()) {
        ReleaseSharedResources();
        return false;
    }

    gApp.priorityImageList = CreatePriorityImageList();
    gApp.mainWindow =
        CreateDialogParamA(instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr, MainDialogProc, 0);
    if (!gApp.mainWindow) {
        ShowMessage(nullptr, "ERROR(S): could not create dialog.", MB_ICONWARNING);
        if (gApp.priorityImageList) {
            ImageList_Destroy(gApp.priorityImageList);
            gApp.priorityImageList = nullptr;
        }
        ReleaseSharedResources();
        return false;
    }
    ShowWindow(gApp.mainWindow, SW_HIDE);
    AddTrayIcon();
    // Without the timer nothing would ever be enforced again; the quit this
    // posts ends the loop at its first pass, through the normal shutdown.
    RestartRefreshTimerOrQuit(gApp.mainWindow);
    RaiseOwnPriority();
    return true;
}

#include "app/startup.h"

#include <cstdlib>
#include <ctime>

#include "win/shared_resources.h"
#include "app/first_run.h"
#include "win/common_controls.h"
#include "win/message_box.h"
#include "base/user_texts.h"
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
    // The quiet compaction's draw, one rand() a cycle, takes the numbers of
    // one sequence per run, seeded once. Seeded from the clock at every
    // cycle, it would draw the same number twice in one second, and numbers
    // that climb with the clock for cycles a minute apart: the compaction
    // would come at a steady pace instead of by chance. Seeded here, on the
    // thread that runs the cycles: the C library keeps the sequence per
    // thread.
    srand(static_cast<unsigned>(time(nullptr)));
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
        ShowMessage(nullptr, kMainWindowNotCreatedText, MB_ICONWARNING);
        if (gShared.priorityImageList) {
            DestroyImageList(gShared.priorityImageList);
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

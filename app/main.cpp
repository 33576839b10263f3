#include <windows.h>

#include "app/dll_search.h"
#include "app/message_loop.h"
#include "app/shutdown.h"
#include "app/single_instance.h"
#include "app/startup.h"
#include "win/shared_resources.h"

// Neither the command line nor the show command is used: the program always
// starts hidden in the notification area.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    LimitDllSearchToSystemFolder();
    // Before anything is seen: a second start from this folder shows no
    // disclaimer and no window of its own.
    if (!ClaimCurrentFolder()) {
        return 0;
    }
    if (!StartUp(instance)) {
        return 0;
    }
    PublishMainWindow(gShared.mainWindow);
    RunMessageLoop();
    return ShutDown();
}

#include <windows.h>

#include "app/dll_search.h"
#include "app/message_loop.h"
#include "app/shutdown.h"
#include "app/startup.h"

// Neither the command line nor the show command is used: the program always
// starts hidden in the notification area.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    LimitDllSearchToSystemFolder();
    if (!StartUp(instance)) {
        return 0;
    }
    RunMessageLoop();
    return ShutDown();
}

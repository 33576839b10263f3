#include "app/message_loop.h"

#include <windows.h>

bool PumpMessages() {
    MSG msg;
    if (!PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        return true;
    }
    bool keepRunning = true;
    do {
        // The peek above guarantees GetMessageA returns at once.
        GetMessageA(&msg, nullptr, 0, 0);
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        if (msg.message == WM_QUIT) {
            keepRunning = false;
        }
    } while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    return keepRunning;
}

void RunMessageLoop() {
    // Drain before the first wait: WaitMessage only wakes for messages that
    // arrived since the queue was last looked at, and start-up's message boxes
    // may already have looked at what is waiting (a posted quit included).
    while (PumpMessages()) {
        WaitMessage();
    }
}

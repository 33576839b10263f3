#include "app/message_loop.h"

#include <windows.h>

namespace {

// False when the message was WM_QUIT, which is dispatched like any other.
bool Dispatch(const MSG& msg) {
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
    return msg.message != WM_QUIT;
}

}  // namespace

// Each look at the queue is a round trip to the system (under Wine, a
// request to the server and a wake-up of this thread), and the loop runs once
// a second for as long as the program does. So a message is looked at once,
// as it is taken (PM_REMOVE takes what GetMessageA would), instead of peeked
// at and then taken.
bool PumpMessages() {
    MSG msg;
    bool keepRunning = true;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        keepRunning = Dispatch(msg) && keepRunning;
    }
    return keepRunning;
}

void RunMessageLoop() {
    // GetMessageA sleeps until a message comes and takes it in the same look,
    // where WaitMessage and a look after it are two more round trips each
    // tick. It returns whatever is queued, also what start-up's message boxes
    // may already have looked at (WaitMessage would sleep through that).
    MSG msg;
    for (;;) {
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == -1) {
            // Cannot happen without a window filter; never spin on it.
            WaitMessage();
            continue;
        }
        if (!Dispatch(msg)) {
            // The quit still lets everything queued behind it be dispatched.
            PumpMessages();
            return;
        }
    }
}

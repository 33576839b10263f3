/*
 * Sets the calling thread's priority and the process's priority class together, either both at
 * their highest or both back to normal.
 */
#include "app/own_priority.h"

#include <windows.h>

#include "win/message_box.h"
#include "base/user_texts.h"

namespace {

// The two calls are independent: a failed thread change still lets the class be set, and each
// failure brings its own warning box.
void SetOwnPriority(int threadPriority, DWORD processClass) {
    if (!SetThreadPriority(GetCurrentThread(), threadPriority)) {
        ShowMessage(nullptr, kOwnThreadPriorityFailedText, MB_ICONWARNING);
    }
    if (!SetPriorityClass(GetCurrentProcess(), processClass)) {
        ShowMessage(nullptr, kOwnPriorityClassFailedText, MB_ICONWARNING);
    }
}

}  // namespace

void RaiseOwnPriority() {
    SetOwnPriority(THREAD_PRIORITY_TIME_CRITICAL, REALTIME_PRIORITY_CLASS);
}

void RestoreOwnPriority() {
    SetOwnPriority(THREAD_PRIORITY_NORMAL, NORMAL_PRIORITY_CLASS);
}

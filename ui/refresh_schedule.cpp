#include "ui/refresh_schedule.h"

#include "base/user_texts.h"

#include "win/message_box.h"

namespace {

// Zero at start: the first tick takes it below zero.
int gCountdown = 0;

}  // namespace

int& RefreshCountdown() {
    return gCountdown;
}

void ScheduleCycleAtNextTick() {
    gCountdown = 0;
}

void PutOffNextCycle() {
    // From 60 the 61st hidden tick is the one that takes it below zero.
    gCountdown = kSecondsBetweenCycles - 1;
}

bool CycleDueAtTick(bool windowHidden) {
    if (windowHidden) {
        --gCountdown;
    }
    return gCountdown < 0;
}

void RestartRefreshTimerOrQuit(HWND mainWindow) {
    if (!SetTimer(mainWindow, kRefreshTimerId, kRefreshTimerPeriodMs, nullptr)) {
        ShowMessage(mainWindow, kTimerNotCreatedText, MB_ICONERROR);
        PostQuitMessage(0);
    }
}

void StopRefreshTimer(HWND mainWindow) {
    KillTimer(mainWindow, kRefreshTimerId);
}

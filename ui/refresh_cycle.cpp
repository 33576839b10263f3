#include "ui/refresh_cycle.h"

#include <cstdlib>
#include <ctime>

#include "win/message_box.h"
#include "rules/win32/compress_repair.h"
#include "rules/win32/enforcement.h"
#include "ui/process_list.h"
#include "win/wait_cursor.h"

namespace {

RefreshCounters gCounters;

}  // namespace

RefreshCounters& RefreshCycleCounters() {
    return gCounters;
}

void ResetRefreshCounters() {
    gCounters = RefreshCounters{};
}

void RestartRefreshTimerOrQuit(HWND mainWindow) {
    if (!SetTimer(mainWindow, kRefreshTimerId, kRefreshTimerPeriodMs, nullptr)) {
        ShowMessage(mainWindow, "ERROR - Could not create timer!\n\nExiting.", MB_ICONERROR);
        PostQuitMessage(0);
    }
}

bool QuietCompactionDue(unsigned* cyclesSinceCompaction, int draw) {
    ++*cyclesSinceCompaction;
    if (*cyclesSinceCompaction <= kCyclesBeforeCompaction || draw % 10 != 0) {
        return false;
    }
    *cyclesSinceCompaction = 0;
    return true;
}

void CompactDataFileQuietly(HWND mainWindow, bool restartTimer) {
    // The enforcement pass's boxes ran nested loops in which a command may
    // have started the timer again; the corrected notice must not let a tick
    // start a second cycle inside this one.
    KillTimer(mainWindow, kRefreshTimerId);
    CompressAndRepairDataFile(mainWindow, true);
    if (restartTimer) {
        RestartRefreshTimerOrQuit(mainWindow);
    }
}

void RefreshCycle(HWND mainWindow, bool enforce, bool restartTimer) {
    WaitCursor wait;
    // Enforcement and compaction may show modal boxes, whose loops would
    // deliver ticks: with the timer stopped no second cycle can start inside.
    KillTimer(mainWindow, kRefreshTimerId);
    if (enforce) {
        ApplyRequestedPriorities(mainWindow);
    }
    RefreshProcessList(mainWindow);

    srand(static_cast<unsigned>(time(nullptr)));
    if (QuietCompactionDue(&gCounters.cyclesSinceCompaction, rand())) {
        CompactDataFileQuietly(mainWindow, restartTimer);
    }
    gCounters.countdown = kRefreshCountdownStart;
    if (restartTimer) {
        RestartRefreshTimerOrQuit(mainWindow);
    }
}

void OnRefreshTimerTick(HWND mainWindow) {
    // A visible (or minimised) window means the user is looking at the list:
    // it must not change underneath them.
    if (!IsWindowVisible(mainWindow)) {
        --gCounters.countdown;
    }
    if (gCounters.countdown < 0) {
        RefreshCycle(mainWindow, true, true);
        gCounters.countdown = kRefreshCountdownStart;
    }
}

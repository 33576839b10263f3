#include "ui/refresh_cycle.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <new>

#include "win/message_box.h"
#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/process_table.h"
#include "rules/win32/compress_repair.h"
#include "rules/win32/enforcement.h"
#include "rules/win32/win32_process_access.h"
#include "ui/process_list.h"
#include "win/wait_cursor.h"

namespace {

RefreshCounters gCounters;
// The paths of the processes earlier cycles saw.
ProcessPathCache gPathCache;

// One process table and one reading of the DataFile per cycle: the processes
// are enumerated, opened and queried once, and the file read once, for both
// the enforcement pass and the list. Every handle is closed on the way out.
void EnforceAndFillList(HWND mainWindow, bool enforce) {
    Win32ProcessAccess system;
    std::unique_ptr<ProcessTable> table(new (std::nothrow) ProcessTable(system, &gPathCache));
    std::unique_ptr<DataFileLines> lines(new (std::nothrow) DataFileLines);
    if (!table || !lines) {
        return;
    }
    lines->Read(kDataFileName);
    // A failed table is an empty one: nothing to enforce, and an empty list.
    if (table->Take() && enforce) {
        ApplyRequestedPriorities(mainWindow, *table, *lines);
    }
    FillProcessList(mainWindow, *table, *lines);
}

}  // namespace

RefreshCounters& RefreshCycleCounters() {
    return gCounters;
}

void ResetRefreshCounters() {
    gCounters = RefreshCounters{};
    gPathCache.Clear();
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
    EnforceAndFillList(mainWindow, enforce);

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

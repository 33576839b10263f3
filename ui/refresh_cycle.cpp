#include "ui/refresh_cycle.h"

#include <cstdlib>
#include <memory>
#include <vector>

#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/new_process_watch.h"
#include "rules/process_table.h"
#include "rules/win32/compress_repair.h"
#include "rules/win32/enforcement.h"
#include "rules/win32/win32_process_access.h"
#include "ui/process_list.h"
#include "win/wait_cursor.h"

namespace {

// What a cycle does besides filling the list: enforce the Rules or not, and
// restart the timer at its end or leave it stopped.
enum class Rules { Enforce, Skip };
enum class TimerAfter { Restart, LeaveStopped };

RefreshCounters gCounters;
// The paths of the processes earlier cycles saw.
ProcessPathCache gPathCache;
// Between cycles: the processes of the last tick, and the paths the DataFile
// may name.
NewProcessWatch gWatch;
RulePathIndex gRulePaths;
// The ticks' view of the system, kept for the buffer its process list is
// read into: a tick that finds nothing new allocates nothing.
Win32ProcessAccess gTickSystem;

FileStamp DataFileStamp(const char* fileName) {
    FileStamp stamp;
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (GetFileAttributesExA(fileName, GetFileExInfoStandard, &data)) {
        stamp.size = (static_cast<int64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
        stamp.writeTime = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                          data.ftLastWriteTime.dwLowDateTime;
    }
    return stamp;
}

// A program started just after a cycle would run at the wrong class for up to
// a minute, and a short one would end before any cycle saw it. So each tick
// between cycles looks for processes that were not there at the last one, and
// when one runs a program the DataFile names, the cycle's enforcement pass
// runs at once, quietly: the next cycle still shows its notice.
void EnforceForNewPrograms() {
    // Short of memory the tick does nothing; the next one, or the next cycle,
    // looks again. No exception, of any kind, may reach the window procedure.
    try {
        gRulePaths.Follow(kDataFileName, DataFileStamp);
        if (gWatch.NewProgramNamed(gTickSystem, gRulePaths)) {
            ApplyRequestedPrioritiesQuietly(&gPathCache);
        }
    } catch (...) {
    }
}

// One process table and one reading of the DataFile per cycle: the processes
// are enumerated, opened and queried once, and the file read once, for both
// the enforcement pass and the list. Every handle is closed on the way out.
void EnforceAndFill(HWND mainWindow, Rules rules) {
    Win32ProcessAccess system;
    auto table = std::make_unique<ProcessTable>(system, &gPathCache);
    auto lines = std::make_unique<DataFileLines>();
    lines->Read(kDataFileName);
    // A failed table is an empty one: nothing to enforce, and an empty list.
    const bool taken = table->Take();
    if (taken && rules == Rules::Enforce) {
        ApplyRequestedPrioritiesToTable(mainWindow, *table, *lines);
    }
    FillProcessList(mainWindow, *table, *lines);
    // What this cycle saw is nothing new to the ticks after it.
    std::vector<NewProcessWatch::Process> seen(table->Count());
    for (uint32_t i = 0; i < table->Count(); ++i) {
        seen[i] = NewProcessWatch::Process{table->Row(i).id, table->Row(i).created};
    }
    if (taken) {
        gWatch.Baseline(seen);
    } else {
        gWatch.Forget();
    }
}

// Short of memory the cycle ends with an empty list, as when the processes
// cannot be read, and without a message; the enforcement pass in it ends by
// itself without changes. What this cycle saw is then no baseline. Any other
// exception ends it the same way: none may reach the window procedure. (A
// DataFile too large to read is no such case: it reads as one that cannot be
// opened, and the list shows the processes without requested classes.)
void EnforceAndFillList(HWND mainWindow, Rules rules) {
    try {
        EnforceAndFill(mainWindow, rules);
    } catch (...) {
        ClearProcessList(mainWindow);
        gWatch.Forget();
    }
}

void CompactQuietly(HWND mainWindow, TimerAfter timer) {
    // The enforcement pass's boxes ran nested loops in which a command may
    // have started the timer again; the corrected notice must not let a tick
    // start a second cycle inside this one.
    StopRefreshTimer(mainWindow);
    CompressAndRepairDataFile(mainWindow, true);
    if (timer == TimerAfter::Restart) {
        RestartRefreshTimerOrQuit(mainWindow);
    }
}

void RunCycle(HWND mainWindow, Rules rules, TimerAfter timer) {
    WaitCursor wait;
    // Enforcement and compaction may show modal boxes, whose loops would
    // deliver ticks: with the timer stopped no second cycle can start inside.
    StopRefreshTimer(mainWindow);
    EnforceAndFillList(mainWindow, rules);

    // The sequence is seeded once, at start-up.
    if (QuietCompactionDue(&gCounters.cyclesSinceCompaction, rand())) {
        CompactQuietly(mainWindow, timer);
    }
    PutOffNextCycle();
    if (timer == TimerAfter::Restart) {
        RestartRefreshTimerOrQuit(mainWindow);
    }
}

}  // namespace

RefreshCounters& RefreshCycleCounters() {
    return gCounters;
}

void ResetRefreshCounters() {
    gCounters = RefreshCounters{};
    ScheduleCycleAtNextTick();
    gPathCache.Clear();
    gWatch.Forget();
    gRulePaths = RulePathIndex{};
}

bool QuietCompactionDue(unsigned* cyclesSinceCompaction, int draw) {
    ++*cyclesSinceCompaction;
    if (*cyclesSinceCompaction <= kCyclesBeforeCompaction || draw % 10 != 0) {
        return false;
    }
    *cyclesSinceCompaction = 0;
    return true;
}

void CompactDataFileQuietly(HWND mainWindow) {
    CompactQuietly(mainWindow, TimerAfter::Restart);
}

void CompactDataFileQuietlyLeavingTimerStopped(HWND mainWindow) {
    CompactQuietly(mainWindow, TimerAfter::LeaveStopped);
}

void RefreshCycle(HWND mainWindow) {
    RunCycle(mainWindow, Rules::Enforce, TimerAfter::Restart);
}

void RefreshCycleLeavingTimerStopped(HWND mainWindow) {
    RunCycle(mainWindow, Rules::Enforce, TimerAfter::LeaveStopped);
}

void RefreshCycleSuspendingRules(HWND mainWindow) {
    RunCycle(mainWindow, Rules::Skip, TimerAfter::LeaveStopped);
}

void OnRefreshTimerTick(HWND mainWindow) {
    // A visible (or minimised) window means the user is looking at the list:
    // it must not change underneath them, and nothing automatic runs.
    const bool hidden = !IsWindowVisible(mainWindow);
    if (CycleDueAtTick(hidden)) {
        RefreshCycle(mainWindow);
    } else if (hidden) {
        EnforceForNewPrograms();
    } else {
        // What starts while the window is up waits for the next cycle.
        gWatch.Forget();
    }
}

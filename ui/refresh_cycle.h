#pragma once

#include <windows.h>

#include "ui/refresh_schedule.h"

// Cycles that always pass before a quiet compaction may happen.
constexpr unsigned kCyclesBeforeCompaction = 10;

// The cycles since the last quiet compaction.
struct RefreshCounters {
    unsigned cyclesSinceCompaction;
};

// The refresh cycle's own counters. A new run starts them at zero, with no
// process paths known from earlier cycles, and its first cycle at the first
// tick.
RefreshCounters& RefreshCycleCounters();
void ResetRefreshCounters();

// One refresh, as the timer, Refresh and a new Rule run it: stops the timer,
// enforces the DataFile, rebuilds the process list, now and then compacts the
// DataFile quietly, puts the next cycle off and restarts the timer. Never nests:
// the timer is stopped before anything can show a box.
void RefreshCycle(HWND mainWindow);

// The same cycle, but the timer stays stopped afterwards.
void RefreshCycleLeavingTimerStopped(HWND mainWindow);

// The cycle after EMERGENCY: it enforces nothing and leaves the timer stopped,
// so the list shows the lowered classes and no Rule applies again until a
// cycle that restarts the timer (Refresh, or a new Rule).
void RefreshCycleSuspendingRules(HWND mainWindow);

// The quiet compaction of a cycle: runs with the timer stopped and restarts it
// afterwards.
void CompactDataFileQuietly(HWND mainWindow);

// The same compaction, but the timer stays stopped afterwards.
void CompactDataFileQuietlyLeavingTimerStopped(HWND mainWindow);

// A WM_TIMER tick: the countdown falls while the main window is hidden, and a
// cycle runs once it drops below zero. Between cycles, while hidden, a tick
// gives a program started since the last tick its Rule at once, through the
// cycle's enforcement pass (quiet, without the list or a compaction).
void OnRefreshTimerTick(HWND mainWindow);

// Counts one more cycle and decides, from the draw of the random generator,
// whether this cycle compacts; resets the count when it does.
bool QuietCompactionDue(unsigned* cyclesSinceCompaction, int draw);

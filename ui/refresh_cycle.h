#pragma once

#include <windows.h>

constexpr UINT_PTR kRefreshTimerId = 0;
constexpr UINT kRefreshTimerPeriodMs = 1000;
// Ticks between two automatic cycles, less one: the countdown runs to -1.
constexpr int kRefreshCountdownStart = 60;
// Cycles that always pass before a quiet compaction may happen.
constexpr unsigned kCyclesBeforeCompaction = 10;

// The countdown to the next automatic cycle (it starts at zero, so the first
// tick runs one) and the cycles since the last quiet compaction.
struct RefreshCounters {
    int countdown;
    unsigned cyclesSinceCompaction;
};

// The refresh cycle's own counters; a new run starts them at zero, and with
// no process paths known from earlier cycles.
RefreshCounters& RefreshCycleCounters();
void ResetRefreshCounters();

// (Re)starts the one-second timer of the main window. When it cannot be
// created the program cannot keep its Rules: says so and posts the quit.
void RestartRefreshTimerOrQuit(HWND mainWindow);

// One refresh, as the timer, Refresh and a new Rule run it: stops the timer,
// enforces the DataFile, rebuilds the process list, now and then compacts the
// DataFile quietly, resets the countdown and restarts the timer. Never nests:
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

#pragma once

#include <windows.h>

// When the automatic refresh cycles run: a one-second timer on the main
// window, and a countdown of its ticks that falls only while the window is
// hidden (a user looking at the list must not see it change underneath).

constexpr UINT_PTR kRefreshTimerId = 0;
constexpr UINT kRefreshTimerPeriodMs = 1000;

// Seconds of hidden time from one automatic cycle to the next: 61, not 60,
// because the program has always counted a minute down from 60 and run the
// cycle on the tick after it. The pace its users know, and the one the soak
// trials measure (a new program checked 65 s on), is this one.
constexpr int kSecondsBetweenCycles = 61;

// The ticks that may still pass before the next automatic cycle: the tick
// that takes it below zero runs the cycle. Tests read and set it.
int& RefreshCountdown();

// The next hidden tick runs a cycle. A new run starts so: the Rules apply
// again a second after start-up.
void ScheduleCycleAtNextTick();

// The next automatic cycle a whole period from now. Every cycle ends with it,
// the one after EMERGENCY too.
void PutOffNextCycle();

// Counts one tick of the timer, a hidden one down. True when a cycle is due.
bool CycleDueAtTick(bool windowHidden);

// (Re)starts the one-second timer of the main window. When it cannot be
// created the program cannot keep its Rules: says so and posts the quit.
void RestartRefreshTimerOrQuit(HWND mainWindow);

// No tick until the timer is restarted: a cycle stops it before anything can
// show a box, whose loop would deliver ticks.
void StopRefreshTimer(HWND mainWindow);

#pragma once

#include <windows.h>

// Gives each running process the class its Rule asks for, and keeps the
// program's own processes at realtime. The corrupt-file notice is owned by
// `owner` and shown at most once per pass.
void ApplyRequestedPriorities(HWND owner);

// Lowers every reachable process to below-normal, except those at idle; the
// program itself goes to realtime. Reads no DataFile, shows nothing.
void EmergencyLowerAll();

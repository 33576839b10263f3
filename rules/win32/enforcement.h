#pragma once

#include <windows.h>

// Gives each running process the class its Rule asks for, and keeps the
// program's own processes at realtime. The corrupt-file notice is owned by
// `owner` and shown at most once per pass.
void ApplyRequestedPriorities(HWND owner);

class DataFileLines;
class ProcessPathCache;
class ProcessTable;

// The same pass on a refresh's process table and reading of the DataFile.
void ApplyRequestedPriorities(HWND owner, ProcessTable& table, const DataFileLines& lines);

// The same pass when a new program starts between refreshes: it shows no
// notice (the next refresh does), and reads only the paths `cache` lacks.
void ApplyRequestedPrioritiesQuietly(ProcessPathCache* cache);

// Lowers every reachable process to below-normal, except those at idle; the
// program itself goes to realtime. Reads no DataFile, shows nothing.
void EmergencyLowerAll();

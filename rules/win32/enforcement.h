#pragma once

#include <windows.h>

// The enforcement pass: gives each running process the class its Rule asks
// for, and keeps the program's own processes at realtime. It reads the
// DataFile and the processes itself. The corrupt-file notice is owned by
// `owner` and shown at most once per pass.
void ApplyRequestedPriorities(HWND owner);

class DataFileLines;
class ProcessPathCache;
class ProcessTable;

// The same pass on the process table and the reading of the DataFile that a
// refresh cycle took for its list as well.
void ApplyRequestedPrioritiesToTable(HWND owner, ProcessTable& table, const DataFileLines& lines);

// The same pass when a new program starts between refreshes: it shows no
// notice (the next refresh does), and reads only the paths `cache` lacks.
void ApplyRequestedPrioritiesQuietly(ProcessPathCache* cache);

// Lowers every reachable process to below-normal, except those at idle; the
// program itself goes to realtime. Reads no DataFile, shows nothing.
void EmergencyLowerAll();

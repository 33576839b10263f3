#pragma once

#include <windows.h>

// The process list: control 1001 of the main window, one row per process whose
// executable path can be read, with the file name (and the class icon), the
// full path, the actual class and the class the DataFile requests.

// Colours, full-row selection, the four columns and the priority image list
// (which the control owns from then on). Once, while the main window
// initialises.
void SetupProcessListColumns(HWND mainWindow);

class DataFileLines;
class ProcessTable;

// Rebuilds every row from a refresh's process table (the classes as they are
// after its enforcement pass) and its reading of the DataFile.
void FillProcessList(HWND mainWindow, const ProcessTable& table, const DataFileLines& lines);

// The same from a table and a reading of its own, of the DataFile of the
// current folder. Shows nothing, whatever fails.
void RefreshProcessList(HWND mainWindow);

// The selected row's full path / actual class into the caller's buffer
// (bounded by `size`). False, with the buffer untouched, when no row is
// selected.
bool GetSelectedPath(HWND list, char* buffer, int size);
bool GetSelectedActualPriority(HWND list, char* buffer, int size);

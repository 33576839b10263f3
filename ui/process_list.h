#pragma once

#include <windows.h>

#include <cstdint>

// The process list: control 1001 of the main window, one row per process whose
// executable path can be read, with the file name (and the class icon), the
// full path, the actual class and the class the DataFile requests.

// Colours, full-row selection, the four columns (their widths scaled from 96
// dpi to the screen's DPI) and the priority image list (which the control
// owns from then on). Once, while the main window initialises.
void SetupProcessListColumns(HWND mainWindow);

class DataFileLines;
class ProcessTable;

// Rebuilds every row from a refresh's process table (the classes as they are
// after its enforcement pass) and its reading of the DataFile. Short of memory
// it throws std::bad_alloc; the caller then clears the list.
void FillProcessList(HWND mainWindow, const ProcessTable& table, const DataFileLines& lines);

// The same from a table and a reading of its own, of the DataFile of the
// current folder. Shows nothing, whatever fails; short of memory the list is
// left empty.
void RefreshProcessList(HWND mainWindow);

// Deletes every row: what a refresh leaves when it cannot read the processes
// or runs short of memory.
void ClearProcessList(HWND mainWindow);

// The "Process FileName" cell of an executable path: what follows its last
// backslash, looked for character by character in the ANSI code page, where
// the second byte of a double-byte character may be 0x5C. Bounded by `size`.
void ProcessFileName(const char* path, char* fileName, int size);

// The selected row's full path / actual class into the caller's buffer
// (bounded by `size`). False when no row is selected: with the buffer
// untouched when there is no selection mark, empty when the mark names no row
// or no text could be read.
bool GetSelectedPath(HWND list, char* buffer, int size);
bool GetSelectedActualPriority(HWND list, char* buffer, int size);

// True when the selected row's path holds characters the ANSI code page
// lacks: the row shows it as well as the code page can, but it cannot be
// written into the DataFile. False without a selection.
bool SelectedPathNotInCodePage(HWND list);

// Such a row's path whole, in UTF-16, read again from its process (bounded
// by `length` units). False when the row's path is one the code page writes,
// without a selection, or when its process has ended since the list was
// filled.
bool GetSelectedWidePath(HWND list, wchar_t* path, uint32_t length);

#pragma once

#include <windows.h>

// Runs one menu command (menus 105, 109 and 112, and the list's double-click)
// for the main window. Unknown identifiers are ignored.
void RunMainCommand(HWND mainWindow, WORD command);

// The Set Priority dialog for the row selected in the process list, without
// the refresh that the command runs after it; AskForRule's result.
INT_PTR AskForRuleForSelectedRow(HWND mainWindow);

// The parameters that make the file browser open a file's folder with the
// file selected. False when they do not fit the buffer of `count` units.
bool FormatSelectInFolderParameters(const wchar_t* path, wchar_t* parameters, size_t count);

// The file browser the Explore commands start: "Explorer.exe" in the Windows
// folder, by its full path. False when it does not fit the buffer of `count`
// units.
bool FileBrowserProgramPath(wchar_t* path, size_t count);

// Starts `program` (the file browser) with the given parameters, both in
// UTF-16 so that any path reaches it whole. Tests replace it to see what
// would have been shown without starting a browser; null restores the shell.
// Returns the previous one.
using FileBrowserLauncher = void (*)(const wchar_t* program, const wchar_t* parameters);
FileBrowserLauncher SetFileBrowserLauncher(FileBrowserLauncher launcher);

// The DataFile every reader and writer uses, the one in the current folder, by
// its full path. False when it does not fit the buffer.
bool DataFileFullPath(char* path, size_t size);

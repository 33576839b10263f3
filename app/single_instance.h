#pragma once

#include <windows.h>

#include <string>

// One program per folder. The DataFile, its backups and its scratch file lie
// in the current folder, so two copies started from one folder (a Startup
// shortcut and a double-click are enough) would enforce, compact and rotate
// one file side by side, and one copy's compaction could drop the Rules the
// other had just appended. A second start from that folder therefore only
// shows the running copy's main window and ends; copies started from other
// folders have DataFiles of their own and run.

// Called before anything of the program is visible. True when this copy now
// holds the current folder and runs; it holds it until the process ends.
// False when another copy holds it: that copy has been asked to show its main
// window (when it has one yet), and this one must end with result 0.
bool ClaimCurrentFolder();

// Tells later starts from this folder which window to show. Once, when the
// main window exists.
void PublishMainWindow(HWND mainWindow);

// The current folder as it names the DataFile: its final path where the
// system can say (short 8.3 names, links and drive aliases resolved), its full
// path otherwise. UTF-16, so that two folders whose names the ANSI code page
// cannot write apart stay apart.
std::wstring CurrentFolderIdentity();

// The name, in the session namespace, of the objects that stand for a folder
// (`folder` a full path): the path upper-cased and without trailing
// backslashes, so that spellings of one folder give one name, hashed, since a
// path may be longer than a name may be and holds backslashes.
std::wstring FolderInstanceName(const std::wstring& folder);

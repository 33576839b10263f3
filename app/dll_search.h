#pragma once

// Takes every DLL loaded by name from here on (COM servers, shell
// extensions, what system DLLs load late) from the system folder only, never
// from the program's folder or the current folder: the program is run from
// download folders and keeps its DataFile in a folder of the user's. Called
// first thing, before anything could load a library.
//
// Where SetDefaultDllDirectories is missing (Windows Vista and 7 without
// update KB2533623) the current folder is at least taken out of the search.
void LimitDllSearchToSystemFolder();

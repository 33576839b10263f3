#pragma once

#include <windows.h>

// The program's one shortcut file, "Velloran_DEVORA [Ostrevin].lnk", made and
// read through the shell's ShellLink object. COM must be initialised on the
// calling thread. Each call creates and releases its own objects.

// Creates (or rewrites) the shortcut in `folder`, asking before it replaces
// a shortcut that leads elsewhere. Reports its failures in message boxes
// owned by `owner`. An empty folder does nothing.
void CreateShortcut(HWND owner, const char* folder);

// Deletes the shortcut in `folder`, wherever it leads. Reports nothing.
void DeleteShortcut(const char* folder);

// True when the shortcut file exists, loads, and leads exactly to the running
// executable (same bytes, same letter case).
bool ShortcutPointsHere(const char* shortcutPath);

// True when the shortcut loads and names a target; only then is `target`
// (kShortcutPathSize bytes) written.
bool ReadShortcutTarget(const char* shortcutPath, char* target);

// True when the file exists and loads as a shell link.
bool ShortcutLoads(const char* shortcutPath);

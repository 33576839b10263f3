#pragma once

#include <windows.h>

// The fifteen folders that can hold the program's shortcut, read from the
// registry keys in which the shell publishes its folders. Rows are numbered
// 0 to 14 in the order of the Links dialog.

constexpr int kLinkLocationCount = 15;
constexpr int kLinkFolderSize = 520;

struct LinkLocation {
    char folder[kLinkFolderSize];  // empty until a usable value is first found
    BYTE available;                // 1 when the last read of its key found a usable value
};

// Where one registry key of shell folders lives.
struct ShellFolderKey {
    HKEY root;
    const char* subKey;
};

// HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE "...\Explorer\Shell Folders".
extern const ShellFolderKey kUserShellFolders;
extern const ShellFolderKey kMachineShellFolders;

// Rereads every row from the keys last given to SetShellFolderKeys (the
// shell's own keys unless told otherwise). Reads only; creates nothing.
void ShellFolderDiscovery();

// Rereads every row from the given keys. Rows of a key that cannot be opened
// keep what they had.
void ShellFolderDiscoveryFrom(const ShellFolderKey& user, const ShellFolderKey& machine);

// Points ShellFolderDiscovery at other keys, so that tests can run the Links
// dialog over scratch keys without touching the shell's own.
void SetShellFolderKeys(const ShellFolderKey& user, const ShellFolderKey& machine);

// Row 0 to 14; the table lives as long as the process.
const LinkLocation& GetLinkLocation(int row);

// Back to the state at process start: every row empty and unavailable.
void ClearLinkLocations();

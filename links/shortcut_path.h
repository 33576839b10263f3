#pragma once

#include <cstddef>

// Names and paths of the program's own shortcut file.

constexpr char kShortcutFileName[] = "Velloran_DEVORA [Ostrevin].lnk";
// Every path here (shortcut paths, the executable's path, a shortcut's target)
// lives in a buffer of this many bytes.
constexpr size_t kShortcutPathSize = 520;
// The most of a folder a shortcut path keeps; with a backslash and the file
// name it still fits kShortcutPathSize.
constexpr size_t kShortcutFolderCut = 475;
static_assert(kShortcutFolderCut + 1 + sizeof(kShortcutFileName) <= kShortcutPathSize,
              "a shortcut path always fits its buffer");

// Appends a backslash unless the text is empty or already ends in one; does
// nothing when the buffer is full. Works past MAX_PATH, unlike
// PathAddBackslashA.
void AppendBackslash(char* path, size_t pathSize);

// "<folder>\Velloran_DEVORA [Ostrevin].lnk" from the folder's first
// kShortcutFolderCut characters. Creation, the Links dialog's check and
// deletion all use this one path, so they always address the same file.
void BuildShortcutPath(const char* folder, char* shortcutPath, size_t shortcutPathSize);

// The folder a shortcut starts the program in: the executable's path up to
// its last backslash. A program in a drive's root keeps that backslash ("C:\"),
// since "C:" alone would mean the drive's current folder.
void WorkingDirectoryOf(const char* executablePath, char* folder, size_t folderSize);

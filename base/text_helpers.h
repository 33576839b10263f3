#pragma once

// In-place helpers on zero-terminated 8-bit strings.

// Removes the trailing, then the leading run of blanks, tabs and line feeds.
void TrimWhitespace(char* text);
// Capitalises the 26 ASCII letters only, whatever the locale.
void ToUpperInPlace(char* text);
// Keeps only what follows the last backslash.
void FileNamePart(char* path);

// The folder part of an executable's path, with its final backslash: cut after
// the last backslash that is not the first character; without one, only the
// first character is kept. `folder` holds at least `length` bytes, zero-filled.
void FolderOfPath(const char* path, char* folder, int length);

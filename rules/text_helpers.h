#pragma once

// In-place helpers on zero-terminated 8-bit strings.

// Removes the trailing, then the leading run of blanks, tabs and line feeds.
void TrimWhitespace(char* text);
// Capitalises the 26 ASCII letters only, whatever the locale.
void ToUpperInPlace(char* text);
// Keeps only what follows the last backslash.
void FileNamePart(char* path);

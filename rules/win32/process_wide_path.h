#pragma once

#include <cstdint>

// The executable path of process `id` in UTF-16, for a path the ANSI code
// page cannot write: the list shows such a path with '?' in place of what the
// code page lacks, and the file browser needs it whole. It is read as the
// list reads it (the main module's file, else the image's name) and must show
// as `shown` in the code page, so that an id another process has taken since
// the list was filled is never taken for the row's. False when the process
// has ended, cannot be opened, shows another path, or the path does not fit
// `length` units.
bool ReadWideProcessPath(uint32_t id, const char* shown, wchar_t* path, uint32_t length);

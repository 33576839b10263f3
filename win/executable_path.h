#pragma once

#include <windows.h>

#include <cstddef>

// The running executable's full path into `path` (`size` bytes, at least 1),
// always terminated. Returns what GetModuleFileNameA returned: the length,
// `size` when the path was cut to fit, 0 when it cannot be read (the buffer is
// then empty).
DWORD ReadExecutablePath(char* path, size_t size);

constexpr int kModuleFolderLength = 260;

// The running executable's folder with its final backslash; the rest of the
// buffer (kModuleFolderLength bytes) is zero-filled.
void ModuleFolder(char* folder);

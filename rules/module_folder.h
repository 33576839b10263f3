#pragma once

constexpr int kModuleFolderLength = 260;

// The running executable's folder with its final backslash; the rest of the
// buffer (kModuleFolderLength bytes) is zero-filled.
void ModuleFolder(char* folder);

/*
 * Reads the running executable's path into a caller's buffer, always terminating it, and gets the
 * folder by passing a zeroed fixed-size path to FolderOfPath.
 */
#include "win/executable_path.h"

#include "base/text_helpers.h"

DWORD ReadExecutablePath(char* path, size_t size) {
    const DWORD length =
        GetModuleFileNameA(GetModuleHandleA(nullptr), path, static_cast<DWORD>(size));
    // Older systems leave a cut path unterminated.
    path[length < size ? length : size - 1] = '\0';
    return length;
}

void ModuleFolder(char* folder) {
    char path[kModuleFolderLength] = {};
    ReadExecutablePath(path, sizeof(path));
    FolderOfPath(path, folder, kModuleFolderLength);
}

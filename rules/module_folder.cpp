#include "rules/module_folder.h"

#include <windows.h>

#include "rules/text_helpers.h"

void ModuleFolder(char* folder) {
    char path[kModuleFolderLength] = {};
    // Older systems leave a truncated path unterminated.
    GetModuleFileNameA(GetModuleHandleA(nullptr), path, sizeof(path));
    path[sizeof(path) - 1] = '\0';
    FolderOfPath(path, folder, kModuleFolderLength);
}

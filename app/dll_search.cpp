#include "app/dll_search.h"

#include <windows.h>

namespace {

// winbase.h spells these only for newer target systems.
constexpr DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
using SetDefaultDllDirectoriesFunction = BOOL(WINAPI*)(DWORD);

}  // namespace

void LimitDllSearchToSystemFolder() {
    // kernel32 is loaded into every process: asking for it loads nothing.
    const FARPROC found =
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "SetDefaultDllDirectories");
    if (found && reinterpret_cast<SetDefaultDllDirectoriesFunction>(
                     reinterpret_cast<void (*)()>(found))(kSearchSystem32)) {
        return;
    }
    SetDllDirectoryA("");
}

#include "rules/win32/process_wide_path.h"

#include <windows.h>

#include <cstring>

#include "rules/process_access.h"
#include "rules/win32/win32_process_access.h"
#include "win/scoped_handles.h"

bool ReadWideProcessPath(uint32_t id, const char* shown, wchar_t* path, uint32_t length) {
    if (length == 0) {
        return false;
    }
    path[0] = L'\0';
    // The module's file needs the rights to read the process's memory; the
    // image's name only the limited query, which is all a protected or
    // 64-bit process may grant.
    ScopedHandle process(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, id));
    uint32_t count = ReadModulePathW(process.Get(), path, length);
    if (count == 0 || count >= length) {
        if (!process.Valid()) {
            *process.Receive() = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
        }
        count = ReadImagePathW(process.Get(), path, length);
    }
    if (count == 0 || count >= length) {
        path[0] = L'\0';
        return false;
    }
    path[count] = L'\0';
    char now[kProcessPathLength];
    if (PathInCodePage(path, count, now, sizeof(now)) != PathForm::NotInCodePage ||
        strcmp(now, shown) != 0) {
        path[0] = L'\0';
        return false;
    }
    return true;
}

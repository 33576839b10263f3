#include "rules/win32/win32_process_access.h"

#include <windows.h>
#include <psapi.h>

static_assert(sizeof(DWORD) == sizeof(uint32_t), "process ids are DWORDs");

PathForm PathInCodePage(const wchar_t* wide, uint32_t count, char* path, uint32_t length) {
    path[0] = '\0';
    if (count == 0 || length == 0) {
        return PathForm::Unreadable;
    }
    if (count > kProcessPathLength - 1) {
        count = kProcessPathLength - 1;
    }
    // Up to three bytes a unit (UTF-8 as the ANSI code page, Windows 10 on).
    char converted[3 * kProcessPathLength + 1];
    BOOL usedDefault = FALSE;
    // The UTF-8 code page writes every character and takes neither the flag
    // nor the question.
    const bool utf8 = GetACP() == CP_UTF8;
    const int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide,
                                          static_cast<int>(count), converted, sizeof(converted) - 1,
                                          nullptr, utf8 ? nullptr : &usedDefault);
    if (bytes <= 0) {
        return PathForm::Unreadable;
    }
    converted[bytes] = '\0';
    lstrcpynA(path, converted, static_cast<int>(length));
    return usedDefault ? PathForm::NotInCodePage : PathForm::Exact;
}

bool Win32ProcessAccess::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) {
    DWORD returned = 0;
    BOOL ok = ::EnumProcesses(reinterpret_cast<DWORD*>(ids), bytes, &returned);
    *bytesReturned = returned;
    return ok != FALSE;
}

ProcessHandle Win32ProcessAccess::OpenProcess(uint32_t access, bool inherit, uint32_t id) {
    return ::OpenProcess(access, inherit ? TRUE : FALSE, id);
}

PathForm Win32ProcessAccess::QueryModulePath(ProcessHandle process, char* path, uint32_t length) {
    wchar_t wide[kProcessPathLength];
    const DWORD count = process ? GetModuleFileNameExW(static_cast<HANDLE>(process), nullptr, wide,
                                                       kProcessPathLength)
                                : 0;
    return PathInCodePage(wide, count, path, length);
}

PathForm Win32ProcessAccess::QueryImagePath(ProcessHandle process, char* path, uint32_t length) {
    wchar_t wide[kProcessPathLength];
    DWORD count = kProcessPathLength;
    // Flags 0: the Win32 form of the path (C:\...), as the module's.
    if (!process || !QueryFullProcessImageNameW(static_cast<HANDLE>(process), 0, wide, &count)) {
        count = 0;
    }
    return PathInCodePage(wide, count, path, length);
}

PathForm Win32ProcessAccess::QueryOwnPath(char* path, uint32_t length) {
    wchar_t wide[kProcessPathLength];
    const DWORD count = GetModuleFileNameW(GetModuleHandleW(nullptr), wide, kProcessPathLength);
    return PathInCodePage(wide, count, path, length);
}

uint64_t Win32ProcessAccess::QueryCreationTime(ProcessHandle process) {
    FILETIME created;
    FILETIME exited;
    FILETIME kernel;
    FILETIME user;
    if (!process ||
        !GetProcessTimes(static_cast<HANDLE>(process), &created, &exited, &kernel, &user)) {
        return 0;
    }
    return (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

uint32_t Win32ProcessAccess::GetPriorityClass(ProcessHandle process) {
    return ::GetPriorityClass(static_cast<HANDLE>(process));
}

bool Win32ProcessAccess::SetPriorityClass(ProcessHandle process, uint32_t classValue) {
    return ::SetPriorityClass(static_cast<HANDLE>(process), classValue) != FALSE;
}

bool Win32ProcessAccess::CloseHandle(ProcessHandle handle) {
    return ::CloseHandle(static_cast<HANDLE>(handle)) != FALSE;
}

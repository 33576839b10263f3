#include "rules/win32/win32_process_access.h"

#include <windows.h>
#include <psapi.h>

#include "win/executable_path.h"

static_assert(sizeof(DWORD) == sizeof(uint32_t), "process ids are DWORDs");

bool Win32ProcessAccess::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) {
    DWORD returned = 0;
    BOOL ok = ::EnumProcesses(reinterpret_cast<DWORD*>(ids), bytes, &returned);
    *bytesReturned = returned;
    return ok != FALSE;
}

ProcessHandle Win32ProcessAccess::OpenProcess(uint32_t access, bool inherit, uint32_t id) {
    return ::OpenProcess(access, inherit ? TRUE : FALSE, id);
}

uint32_t Win32ProcessAccess::QueryModuleFileName(ProcessHandle process, char* path,
                                                 uint32_t length) {
    if (!process) {
        return 0;
    }
    return GetModuleFileNameExA(static_cast<HANDLE>(process), nullptr, path, length);
}

uint32_t Win32ProcessAccess::QueryOwnModuleFileName(char* path, uint32_t length) {
    return ReadExecutablePath(path, length);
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

#pragma once

#include "rules/process_access.h"

// The passes' and the process list's view of the system: the Win32 calls
// themselves (psapi's resolve to kernel32's K32 functions). Paths are read in
// UTF-16 and written in the ANSI code page without look-alikes, so that a
// path the code page cannot hold is known as such.
class Win32ProcessAccess : public ProcessAccess {
public:
    bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) override;
    ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) override;
    PathForm QueryModulePath(ProcessHandle process, char* path, uint32_t length) override;
    PathForm QueryImagePath(ProcessHandle process, char* path, uint32_t length) override;
    PathForm QueryOwnPath(char* path, uint32_t length) override;
    uint64_t QueryCreationTime(ProcessHandle process) override;
    uint32_t GetPriorityClass(ProcessHandle process) override;
    bool SetPriorityClass(ProcessHandle process, uint32_t classValue) override;
    bool CloseHandle(ProcessHandle handle) override;
};

// `count` UTF-16 units of a path into `length` bytes of the ANSI code page,
// cut as the ANSI calls cut it. A character the code page lacks becomes its
// default character rather than a look-alike, and the form says so.
PathForm PathInCodePage(const wchar_t* wide, uint32_t count, char* path, uint32_t length);

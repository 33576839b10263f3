#pragma once

#include "rules/process_access.h"

// The passes' and the process list's view of the system: the Win32 calls
// themselves (psapi's resolve to kernel32's K32 functions).
class Win32ProcessAccess : public ProcessAccess {
public:
    bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) override;
    ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) override;
    uint32_t QueryModuleFileName(ProcessHandle process, char* path, uint32_t length) override;
    uint32_t QueryOwnModuleFileName(char* path, uint32_t length) override;
    uint64_t QueryCreationTime(ProcessHandle process) override;
    uint32_t GetPriorityClass(ProcessHandle process) override;
    bool SetPriorityClass(ProcessHandle process, uint32_t classValue) override;
    bool CloseHandle(ProcessHandle handle) override;
};

#pragma once

#include <cstdint>

// The operations the enforcement and emergency passes and the process list
// need from the system, and nothing else. The program's adapter calls the Win32 functions of the
// same names; tests and benchmarks drive the passes with a process table.
using ProcessHandle = void*;

constexpr uint32_t kProcessIdBufferBytes = 16384;  // up to 4096 ids
constexpr uint32_t kProcessAllAccess = 0x1F0FFF;   // PROCESS_ALL_ACCESS of the 2000/XP headers
constexpr uint32_t kOwnPathLength = 520;
constexpr uint32_t kProcessPathLength = 1040;

constexpr uint32_t kIdleClass = 0x40;
constexpr uint32_t kBelowNormalClass = 0x4000;
constexpr uint32_t kRealtimeClass = 0x100;

class ProcessAccess {
public:
    virtual ~ProcessAccess() = default;
    // False on failure; `bytesReturned` counts the bytes written into `ids`.
    virtual bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) = 0;
    // Null when the process cannot be opened.
    virtual ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) = 0;
    // GetModuleFileNameExA: path of the main module; 0 when it cannot be read (also for a null
    // handle).
    virtual uint32_t QueryModuleFileName(ProcessHandle process, char* path, uint32_t length) = 0;
    // GetModuleHandleA and GetModuleFileNameA: the program's own executable path.
    virtual uint32_t QueryOwnModuleFileName(char* path, uint32_t length) = 0;
    // GetProcessTimes: the creation time, which tells a process from a later
    // one with the same id; 0 when it cannot be read.
    virtual uint64_t QueryCreationTime(ProcessHandle process) = 0;
    // 0 when the class cannot be read.
    virtual uint32_t GetPriorityClass(ProcessHandle process) = 0;
    virtual bool SetPriorityClass(ProcessHandle process, uint32_t classValue) = 0;
    virtual bool CloseHandle(ProcessHandle handle) = 0;
};

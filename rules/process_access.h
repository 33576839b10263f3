#pragma once

#include <cstdint>
#include <vector>

// The operations the enforcement and emergency passes and the process list
// need from the system, and nothing else. The program's adapter calls the Win32 functions of the
// same names; tests and benchmarks drive the passes with a process table.
using ProcessHandle = void*;

constexpr uint32_t kProcessIdBufferBytes = 16384;  // up to 4096 ids
constexpr uint32_t kMaxProcessIds = kProcessIdBufferBytes / sizeof(uint32_t);
constexpr uint32_t kProcessAllAccess = 0x1F0FFF;  // PROCESS_ALL_ACCESS of the 2000/XP headers
constexpr uint32_t kOwnPathLength = 520;
constexpr uint32_t kProcessPathLength = 1040;

constexpr uint32_t kIdleClass = 0x40;
constexpr uint32_t kBelowNormalClass = 0x4000;
constexpr uint32_t kRealtimeClass = 0x100;

// How a path came back from the system. Rules and the DataFile are ANSI, so a
// path is compared in the ANSI code page; one that the code page cannot write
// exactly would compare equal to other programs' paths ("???\cjk.exe" for
// any three characters it lacks, or "l" for the Polish l with stroke by a
// look-alike).
enum class PathForm {
    Unreadable,     // no path; the buffer is empty
    Exact,          // the path, exactly, in the ANSI code page
    NotInCodePage,  // characters the code page lacks, shown as its default
                    // character ('?'): for the eye only, never for a Rule
};

// A running process as the system lists it: its id, and when it started.
// Windows gives a freed id to the next process at once, so the id alone does
// not tell a new process from one that ended; with its creation time it does.
struct ProcessStart {
    uint32_t id;
    uint64_t created;  // 0: not known
};

class ProcessAccess {
public:
    virtual ~ProcessAccess() = default;
    // False on failure; `bytesReturned` counts the bytes written into `ids`.
    virtual bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) = 0;
    // The ids and creation times of the running processes in one look, in
    // the order EnumProcesses lists them, at most as many as its buffer
    // holds. `processes` is filled anew and keeps its capacity, so a caller
    // that keeps it allocates nothing once it has grown. False when the
    // system cannot tell them in one look: ask EnumProcesses, and the
    // creation time of each process that matters.
    virtual bool EnumProcessStarts(std::vector<ProcessStart>& processes) = 0;
    // Null when the process cannot be opened.
    virtual ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) = 0;
    // GetModuleFileNameExW: the path of the main module. Unreadable also for
    // a 64-bit process asked from a 32-bit program (WOW64).
    virtual PathForm QueryModulePath(ProcessHandle process, char* path, uint32_t length) = 0;
    // QueryFullProcessImageNameW (Vista and later): the file the process was
    // started from, in the same form as its main module's path; readable
    // across WOW64.
    virtual PathForm QueryImagePath(ProcessHandle process, char* path, uint32_t length) = 0;
    // GetModuleFileNameW: the program's own executable path.
    virtual PathForm QueryOwnPath(char* path, uint32_t length) = 0;
    // GetProcessTimes: the creation time, which tells a process from a later
    // one with the same id; 0 when it cannot be read.
    virtual uint64_t QueryCreationTime(ProcessHandle process) = 0;
    // 0 when the class cannot be read.
    virtual uint32_t GetPriorityClass(ProcessHandle process) = 0;
    // May succeed with less than was asked: REALTIME without the privilege to
    // raise priorities gives HIGH.
    virtual bool SetPriorityClass(ProcessHandle process, uint32_t classValue) = 0;
    virtual bool CloseHandle(ProcessHandle handle) = 0;

    // The executable path of a process: its main module's, or, only when
    // that cannot be read, its image's. Unreadable for a null handle, which
    // is asked nothing. `length` bytes, always terminated.
    PathForm QueryProcessPath(ProcessHandle process, char* path, uint32_t length);
    // The path as a Rule may name it: QueryProcessPath's when it is exact,
    // with its length; 0, with `path` empty, otherwise.
    uint32_t QueryModuleFileName(ProcessHandle process, char* path, uint32_t length);
};

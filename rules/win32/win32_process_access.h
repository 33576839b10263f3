#pragma once

#include <memory>

#include "rules/process_access.h"

// ntdll's NtQuerySystemInformation: (class, buffer, bytes, bytes needed),
// an NTSTATUS back.
using SystemInformationQuery = long(__stdcall*)(unsigned long, void*, unsigned long,
                                                unsigned long*);

// The passes' and the process list's view of the system: the Win32 calls
// themselves (psapi's resolve to kernel32's K32 functions). Paths are read in
// UTF-16 and written in the ANSI code page without look-alikes, so that a
// path the code page cannot hold is known as such.
class Win32ProcessAccess : public ProcessAccess {
public:
    // NtQuerySystemInformation from ntdll, which every process has loaded.
    Win32ProcessAccess();
    // Another query in its place (null: there is none), for the tests.
    explicit Win32ProcessAccess(SystemInformationQuery query) : query_(query) {}

    bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) override;
    // The list EnumProcesses itself is made from (SystemProcessInformation),
    // which carries each process's creation time. Its buffer is kept for the
    // next call and grows as the list needs, up to kMaxProcessListBytes.
    bool EnumProcessStarts(std::vector<ProcessStart>& processes) override;
    ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) override;
    PathForm QueryModulePath(ProcessHandle process, char* path, uint32_t length) override;
    PathForm QueryImagePath(ProcessHandle process, char* path, uint32_t length) override;
    PathForm QueryOwnPath(char* path, uint32_t length) override;
    uint64_t QueryCreationTime(ProcessHandle process) override;
    uint32_t GetPriorityClass(ProcessHandle process) override;
    bool SetPriorityClass(ProcessHandle process, uint32_t classValue) override;
    bool CloseHandle(ProcessHandle handle) override;

    // The list's buffer: its first size, and the most it may grow to (a
    // list longer than that is read the other way, with EnumProcesses).
    static constexpr unsigned long kFirstProcessListBytes = 64 * 1024;
    static constexpr unsigned long kMaxProcessListBytes = 16 * 1024 * 1024;
    unsigned long ProcessListBytes() const { return listBytes_; }

private:
    SystemInformationQuery query_;
    std::unique_ptr<unsigned char[]> list_;
    unsigned long listBytes_ = 0;
};

// An opened process's executable path in UTF-16, the two ways the passes and
// the list read it: the main module's file (GetModuleFileNameExW, which needs
// the right to read the process's memory) and the image's name
// (QueryFullProcessImageNameW, Win32 form, the limited query right only).
// The units written, 0 when it cannot be read; the module's file is cut to
// `length` as that call cuts it.
uint32_t ReadModulePathW(void* process, wchar_t* path, uint32_t length);
uint32_t ReadImagePathW(void* process, wchar_t* path, uint32_t length);

// `count` UTF-16 units of a path into `length` bytes of the ANSI code page,
// cut as the ANSI calls cut it. A character the code page lacks becomes its
// default character rather than a look-alike, and the form says so.
PathForm PathInCodePage(const wchar_t* wide, uint32_t count, char* path, uint32_t length);

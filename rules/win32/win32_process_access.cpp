/*
 * Gives the enforcement pass its view of Windows processes. EnumProcessStarts asks
 * NtQuerySystemInformation, found once in ntdll, for the process list in a buffer the object keeps
 * and grows across calls, and ReadProcessList walks that list into pairs of id and creation time.
 * Paths are read in UTF-16, from the main module's file or the image's name, and PathInCodePage
 * turns them into ANSI code-page text while telling whether every character had an exact form. The
 * other methods pass handles and values through to the system calls.
 */
#include "rules/win32/win32_process_access.h"

#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

// EnumProcesses below takes the uint32_t ids as DWORDs, which only holds while both are 32 bits
// wide.
static_assert(sizeof(DWORD) == sizeof(uint32_t), "process ids are DWORDs");

namespace {

// The one failing status that asks for a bigger buffer; any other negative status is a plain
// failure.
constexpr long kInfoLengthMismatch = static_cast<long>(0xC0000004);  // STATUS_INFO_LENGTH_MISMATCH
// Processes that start between a call that says how long the list is and the
// next one make it longer again; a few tries, then the other way.
constexpr int kListTries = 4;

// Looked up once per program through a function-local static; null when ntdll or its export is
// missing, and then every EnumProcessStarts reports false.
SystemInformationQuery NtdllQuery() {
    static const SystemInformationQuery query = [] {
        HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        return ntdll ? reinterpret_cast<SystemInformationQuery>(reinterpret_cast<void*>(
                           GetProcAddress(ntdll, "NtQuerySystemInformation")))
                     : nullptr;
    }();
    return query;
}

// The entries of a SystemProcessInformation list, each with its threads
// behind it, linked by their offsets. False for a list that does not hold
// together.
bool ReadProcessList(const unsigned char* list, size_t bytes,
                     std::vector<ProcessStart>& processes) {
    // An entry must reach at least to the end of UniqueProcessId, the last field read, before
    // anything is copied out of it.
    constexpr size_t kHead = offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId) + sizeof(HANDLE);
    for (size_t offset = 0;;) {
        // The first test keeps `bytes - offset` from wrapping once an offset runs past the end, so
        // a next offset pointing outside the filled bytes fails the whole list.
        if (offset > bytes || bytes - offset < kHead) {
            return false;
        }
        const unsigned char* entry = list + offset;
        ULONG next = 0;
        LARGE_INTEGER created;
        HANDLE id = nullptr;
        // memcpy reads each field whatever the alignment of the place an offset lands on.
        memcpy(&next, entry + offsetof(SYSTEM_PROCESS_INFORMATION, NextEntryOffset), sizeof(next));
        memcpy(&created, entry + offsetof(SYSTEM_PROCESS_INFORMATION, CreateTime), sizeof(created));
        memcpy(&id, entry + offsetof(SYSTEM_PROCESS_INFORMATION, UniqueProcessId), sizeof(id));
        // As many as EnumProcesses' buffer holds, the first ones.
        if (processes.size() < kMaxProcessIds) {
            // The id arrives pointer-sized and is narrowed to the 32-bit process id.
            processes.push_back(ProcessStart{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(id)),
                                             static_cast<uint64_t>(created.QuadPart)});
        }
        // Every nonzero next offset moves forward, so the walk ends here at the last entry or at a
        // test above.
        if (next == 0) {
            return true;
        }
        offset += next;
    }
}

}  // namespace

// Gives Unreadable for an empty path or a failed conversion, NotInCodePage when some character had
// to become the default one, and Exact otherwise; `path` is always cut to fit `length`.
PathForm PathInCodePage(const wchar_t* wide, uint32_t count, char* path, uint32_t length) {
    path[0] = '\0';
    if (count == 0 || length == 0) {
        return PathForm::Unreadable;
    }
    // Capping the units keeps three bytes each plus the terminator within `converted`.
    if (count > kProcessPathLength - 1) {
        count = kProcessPathLength - 1;
    }
    // Up to three bytes a unit (UTF-8 as the ANSI code page, Windows 10 on).
    char converted[3 * kProcessPathLength + 1];
    BOOL usedDefault = FALSE;
    // The UTF-8 code page writes every character and takes neither the flag
    // nor the question.
    const bool utf8 = GetACP() == CP_UTF8;
    // One byte of `converted` is kept back for the terminator added below; a result that does not
    // fit makes the call return 0, which is Unreadable.
    const int bytes = WideCharToMultiByte(CP_ACP, utf8 ? 0 : WC_NO_BEST_FIT_CHARS, wide,
                                          static_cast<int>(count), converted, sizeof(converted) - 1,
                                          nullptr, utf8 ? nullptr : &usedDefault);
    if (bytes <= 0) {
        return PathForm::Unreadable;
    }
    converted[bytes] = '\0';
    // lstrcpynA copies at most length - 1 bytes and terminates: with length 4, "C:\a.exe" becomes
    // "C:\".
    lstrcpynA(path, converted, static_cast<int>(length));
    // On the UTF-8 code page usedDefault stays FALSE, so every readable path there is Exact.
    return usedDefault ? PathForm::NotInCodePage : PathForm::Exact;
}

bool Win32ProcessAccess::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) {
    DWORD returned = 0;
    // The count comes back in bytes, not in ids.
    BOOL ok = ::EnumProcesses(reinterpret_cast<DWORD*>(ids), bytes, &returned);
    *bytesReturned = returned;
    return ok != FALSE;
}

// A null query_ makes every EnumProcessStarts fail at once.
Win32ProcessAccess::Win32ProcessAccess() : query_(NtdllQuery()) {}

bool Win32ProcessAccess::EnumProcessStarts(std::vector<ProcessStart>& processes) {
    processes.clear();
    if (!query_) {
        return false;
    }
    for (int attempt = 0; attempt < kListTries; ++attempt) {
        if (!list_) {
            // list_ and listBytes_ outlive the call, so a later call starts from the size an
            // earlier one grew to.
            const unsigned long bytes = listBytes_ ? listBytes_ : kFirstProcessListBytes;
            list_.reset(new (std::nothrow) unsigned char[bytes]);
            // After a failed allocation listBytes_ is 0, so the next call starts again from
            // kFirstProcessListBytes.
            listBytes_ = list_ ? bytes : 0;
            if (!list_) {
                return false;
            }
        }
        unsigned long needed = 0;
        const long status = query_(SystemProcessInformation, list_.get(), listBytes_, &needed);
        if (status == kInfoLengthMismatch) {
            // At the cap the buffer grows no further and the list is given up.
            if (listBytes_ >= kMaxProcessListBytes) {
                return false;
            }
            // What it said it needs and an eighth more, for processes that
            // start meanwhile; at least twice as much as before.
            const uint64_t wanted = std::max<uint64_t>(2ull * listBytes_, needed + needed / 8ull);
            list_.reset();
            listBytes_ = static_cast<unsigned long>(
                std::min<uint64_t>(wanted, static_cast<uint64_t>(kMaxProcessListBytes)));
            // Every try that asks for more uses up one of kListTries; when all do, the loop ends
            // in false.
            continue;
        }
        if (status < 0) {
            return false;
        }
        // The list is read only as far as `needed` says it was filled when that is nonzero and
        // below the buffer's size; else the whole buffer is read.
        const size_t filled = needed > 0 && needed < listBytes_ ? needed : listBytes_;
        if (ReadProcessList(list_.get(), filled, processes)) {
            return true;
        }
        // A list that does not hold together leaves no partial result and is not fetched again.
        processes.clear();
        return false;
    }
    return false;
}

ProcessHandle Win32ProcessAccess::OpenProcess(uint32_t access, bool inherit, uint32_t id) {
    return ::OpenProcess(access, inherit ? TRUE : FALSE, id);
}

// Without a handle, as after a failed open, it reads nothing and answers 0 like a failed call.
uint32_t ReadModulePathW(void* process, wchar_t* path, uint32_t length) {
    return process ? GetModuleFileNameExW(static_cast<HANDLE>(process), nullptr, path, length) : 0;
}

uint32_t ReadImagePathW(void* process, wchar_t* path, uint32_t length) {
    // count goes in as the buffer's size in units and comes back as the units written.
    DWORD count = length;
    // Flags 0: the Win32 form of the path (C:\...), as the module's.
    if (!process || !QueryFullProcessImageNameW(static_cast<HANDLE>(process), 0, path, &count)) {
        return 0;
    }
    return count;
}

PathForm Win32ProcessAccess::QueryModulePath(ProcessHandle process, char* path, uint32_t length) {
    wchar_t wide[kProcessPathLength];
    // The wide path is read whole whatever `length` is; PathInCodePage cuts it to `length`.
    const uint32_t count = ReadModulePathW(process, wide, kProcessPathLength);
    return PathInCodePage(wide, count, path, length);
}

PathForm Win32ProcessAccess::QueryImagePath(ProcessHandle process, char* path, uint32_t length) {
    wchar_t wide[kProcessPathLength];
    const uint32_t count = ReadImagePathW(process, wide, kProcessPathLength);
    return PathInCodePage(wide, count, path, length);
}

PathForm Win32ProcessAccess::QueryOwnPath(char* path, uint32_t length) {
    wchar_t wide[kProcessPathLength];
    // Needs no handle: it reads the program's own main module.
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
    // 0 stands for no handle or a failed query; otherwise the two halves join high word first, so
    // high 1 and low 2 give 4294967298.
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

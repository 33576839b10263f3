/*
 * Gives the enforcement passes their ProcessAccess view of the system: each override forwards to
 * the matching Win32 call and converts BOOL results to bool. The two entry points each build one
 * on the stack for a single pass and hand it over. The priority pass gets the DataFile name, and
 * its window becomes the owner of the corrupt-file notice; the emergency pass has no owner window.
 */
#include "rules/enforcement.h"

#include <psapi.h>

#include "app/message_box.h"
#include "rules/data_file.h"
#include "rules/enforcement_pass.h"

namespace {

// The passes' view of the system: the Win32 calls themselves.
class Win32ProcessAccess : public ProcessAccess {
public:
    explicit Win32ProcessAccess(HWND owner) : owner_(owner) {}

    bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) override {
        DWORD returned = 0;
        // The caller's uint32_t buffer is handed to Win32 as DWORDs, which this check makes sound.
        // `bytes` and `bytesReturned` count bytes, not process ids.
        static_assert(sizeof(DWORD) == sizeof(uint32_t), "process ids are DWORDs");
        BOOL ok = ::EnumProcesses(reinterpret_cast<DWORD*>(ids), bytes, &returned);
        *bytesReturned = returned;
        return ok != FALSE;
    }
    ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) override {
        return ::OpenProcess(access, inherit ? TRUE : FALSE, id);
    }
    uint32_t QueryModuleFileName(ProcessHandle process, char* path, uint32_t length) override {
        // A process that could not be opened reads as a path of length 0, the same result the API
        // gives on failure.
        if (!process) {
            return 0;
        }
        return GetModuleFileNameExA(static_cast<HANDLE>(process), nullptr, path, length);
    }
    uint32_t QueryOwnModuleFileName(char* path, uint32_t length) override {
        // GetModuleHandleA(nullptr) names the running executable, so this path is the program's
        // own.
        return GetModuleFileNameA(GetModuleHandleA(nullptr), path, length);
    }
    uint32_t GetPriorityClass(ProcessHandle process) override {
        return ::GetPriorityClass(static_cast<HANDLE>(process));
    }
    bool SetPriorityClass(ProcessHandle process, uint32_t classValue) override {
        return ::SetPriorityClass(static_cast<HANDLE>(process), classValue) != FALSE;
    }
    bool CloseHandle(ProcessHandle handle) override {
        return ::CloseHandle(static_cast<HANDLE>(handle)) != FALSE;
    }
    void ShowCorruptNotice() override {
        ShowMessage(owner_, kCorruptNoticeText, MB_OK | MB_ICONWARNING);
    }

private:
    HWND owner_;
};

}  // namespace

void ApplyRequestedPriorities(HWND owner) {
    Win32ProcessAccess system(owner);
    ApplyRequestedPrioritiesThrough(system, kDataFileName);
}

void EmergencyLowerAll() {
    Win32ProcessAccess system(nullptr);
    EmergencyLowerAllThrough(system);
}

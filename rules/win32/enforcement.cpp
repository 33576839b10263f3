/*
 * Binds the enforcement pass to Windows: the entry points that read processes themselves build a
 * Win32ProcessAccess, and the passes get a host that either shows the corrupt-file notice in a box
 * owned by `owner` or drops it.
 */
#include "rules/win32/enforcement.h"

#include "base/user_texts.h"

#include "rules/data_file.h"
#include "rules/enforcement_pass.h"
#include "rules/win32/win32_process_access.h"
#include "win/message_box.h"

namespace {

class MessageBoxEnforcementHost : public EnforcementHost {
public:
    explicit MessageBoxEnforcementHost(HWND owner) : owner_(owner) {}

    void ShowCorruptNotice() override {
        ShowMessage(owner_, kCorruptNoticeText, MB_OK | MB_ICONWARNING);
    }

private:
    HWND owner_;
};

// Drops the notice, so a quiet pass never opens a box.
class QuietEnforcementHost : public EnforcementHost {
public:
    void ShowCorruptNotice() override {}
};

}  // namespace

void ApplyRequestedPriorities(HWND owner) {
    Win32ProcessAccess system;
    MessageBoxEnforcementHost host(owner);
    ApplyRequestedPrioritiesFromDataFile(system, host, kDataFileName);
}

void ApplyRequestedPrioritiesToTable(HWND owner, ProcessTable& table, const DataFileLines& lines) {
    MessageBoxEnforcementHost host(owner);
    // No process access is built here: the pass works on the table and the lines the caller
    // already took.
    ApplyRequestedPrioritiesToTable(table, lines, host);
}

void ApplyRequestedPrioritiesQuietly(ProcessPathCache* cache) {
    Win32ProcessAccess system;
    QuietEnforcementHost host;
    ApplyRequestedPrioritiesFromDataFile(system, host, kDataFileName, cache);
}

// Takes no host, so no box can come of it.
void EmergencyLowerAll() {
    Win32ProcessAccess system;
    EmergencyLowerAllThrough(system);
}

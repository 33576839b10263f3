#pragma once

#include "rules/process_access.h"

// The two passes over the running processes, on any ProcessAccess.

// What the enforcement pass needs besides the processes: somewhere to tell
// the user that the DataFile is corrupt. The program shows a message box.
class EnforcementHost {
public:
    virtual ~EnforcementHost() = default;
    // Returns when the user has closed the notice.
    virtual void ShowCorruptNotice() = 0;
};

constexpr char kCorruptNoticeText[] =
    "ERROR(S): The DataFile is corrupt in some way.\n\nPlease either delete it, or use the "
    "'Compress & Repair DataFile' menu option.";

// Gives the first running process that matches each Rule of `dataFileName`
// its class, reading every process's path once per pass. The corrupt-file
// notice goes to `host`, at most once per pass. Short of memory, either pass
// ends without changes and without a message.
void ApplyRequestedPrioritiesThrough(ProcessAccess& system, EnforcementHost& host,
                                     const char* dataFileName);

void EmergencyLowerAllThrough(ProcessAccess& system);

#pragma once

#include "rules/process_access.h"

class DataFileLines;
class ProcessPathCache;
class ProcessTable;

// The two passes over the running processes, on any ProcessAccess. Short of
// memory each of them ends without changes and without a message.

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

// Gives the first process of `table` that matches each Rule of `lines` its
// class; the table keeps the classes that were set. The corrupt-file notice
// goes to `host`, at most once per pass.
void ApplyRequestedPrioritiesTo(ProcessTable& table, const DataFileLines& lines,
                                EnforcementHost& host);

// The same pass on its own: reads `dataFileName` and the processes, each once
// (the paths from `cache` where it knows them; it may be null).
void ApplyRequestedPrioritiesThrough(ProcessAccess& system, EnforcementHost& host,
                                     const char* dataFileName, ProcessPathCache* cache = nullptr);

void EmergencyLowerAllThrough(ProcessAccess& system);

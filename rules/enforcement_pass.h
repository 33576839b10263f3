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

// The notice's text: kCorruptNoticeText (base/user_texts.h).

// The enforcement pass comes in two forms, named by where its processes and
// Rules come from.

// On a process table and a reading of the DataFile that the caller took (a
// refresh cycle shares them with the list): gives the first process of
// `table` that matches each Rule of `lines` its class; the table keeps the
// classes that were set. The corrupt-file notice goes to `host`, at most once
// per pass.
void ApplyRequestedPrioritiesToTable(ProcessTable& table, const DataFileLines& lines,
                                     EnforcementHost& host);

// On its own: reads `dataFileName`, then, when it holds a Rule, the processes,
// each once (the paths from `cache` where it knows them; it may be null).
void ApplyRequestedPrioritiesFromDataFile(ProcessAccess& system, EnforcementHost& host,
                                          const char* dataFileName,
                                          ProcessPathCache* cache = nullptr);

void EmergencyLowerAllThrough(ProcessAccess& system);

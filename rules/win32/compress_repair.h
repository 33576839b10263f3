#pragma once

#include <windows.h>

#include "rules/compaction.h"
#include "win/held_file.h"

// The program's compaction host: message boxes owned by `owner`; the
// DataFile held against other writers from before it is read until it is
// moved aside through the hold (HeldFile), and replaced by a flushed copy
// of the DataSwap that keeps a file another program creates in the moment
// between the two moves (ReplaceHeldFile). The DataSwap stays on disk with
// the compacted content.
class Win32CompactionHost : public CompactionHost {
public:
    explicit Win32CompactionHost(HWND owner) : owner_(owner) {}

    void ShowMessage(const char* text, MessageIcon icon) override;
    bool HoldDataFile(const char* dataFile) override;
    void ReleaseDataFile() override;
    bool KeepCopy(const char* file, const char* copy) override;
    bool ReplaceWith(const char* source, const char* target) override;

private:
    HWND owner_;
    HeldFile held_;
};

// Rewrites the DataFile with one Rule per path and without NULL or invalid
// Rules, through the DataSwap. Quiet runs show only the "errors corrected"
// notice, and that only when the DataFile was replaced.
void CompressAndRepairDataFile(HWND owner, bool quiet);

#pragma once

#include <windows.h>

#include "rules/compaction.h"

// The program's compaction host: message boxes owned by `owner`, and the
// DataFile replaced by a flushed copy of the DataSwap moved over it in one
// step (ReplaceWithCopyOf), so that no kill leaves it torn. The DataSwap
// stays on disk with the compacted content.
class Win32CompactionHost : public CompactionHost {
public:
    explicit Win32CompactionHost(HWND owner) : owner_(owner) {}

    void ShowMessage(const char* text, MessageIcon icon) override;
    bool ReplaceWith(const char* source, const char* target) override;

private:
    HWND owner_;
};

// Rewrites the DataFile with one Rule per path and without NULL or invalid
// Rules, through the DataSwap. Quiet runs show only the "errors corrected"
// notice.
void CompressAndRepairDataFile(HWND owner, bool quiet);

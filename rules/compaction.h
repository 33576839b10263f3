#pragma once

// Compress & Repair without windows: the host shows the messages and copies
// the DataSwap over the DataFile (CopyFileA in the program).
enum class MessageIcon { Warning, Information };

class CompactionHost {
public:
    virtual ~CompactionHost() = default;
    virtual void ShowMessage(const char* text, MessageIcon icon) = 0;
    // Copies `source` over `target`, replacing it; false when that fails.
    virtual bool CopyOver(const char* source, const char* target) = 0;
};

struct CompactionFiles {
    const char* dataFile;
    const char* dataSwap;
};

// Rewrites the DataFile with one Rule per path (its first place, the class of
// its last valid Rule), without NULL or invalid Rules and blank lines.
// The DataFile is replaced only when the DataSwap was written completely.
// Short of memory the run leaves the DataFile as it was and says nothing.
void CompactDataFile(CompactionHost& host, const CompactionFiles& files, bool quiet);

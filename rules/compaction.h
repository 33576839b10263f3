#pragma once

// Compress & Repair without windows: the host shows the messages and puts the
// compacted content in the DataFile's place.
enum class MessageIcon { Warning, Information };

class CompactionHost {
public:
    virtual ~CompactionHost() = default;
    virtual void ShowMessage(const char* text, MessageIcon icon) = 0;
    // Gives `target` the content of `source` in one step, so that a kill or
    // a power cut leaves either the old target or the whole new content,
    // never a torn or empty file. `source` stays as it is. False when that
    // fails; `target` is then untouched.
    virtual bool ReplaceWith(const char* source, const char* target) = 0;
};

struct CompactionFiles {
    const char* dataFile;
    const char* dataSwap;
};

// Why a DataFile that opens is left alone: compacting it would drop Rules
// that are there but that no reader sees. Each message names the cause.
enum class CompactionRefusal {
    None,
    TextAfterEndOfFileMark,
    NulBytes,
    LoneCarriageReturns,
    NoRuleRead,  // non-blank lines, but not one Rule could be read
};

// The message a loud run shows for a refusal (quiet runs show none), for the
// DataFile `fileName`, into `text`.
void FormatRefusalText(CompactionRefusal refusal, const char* fileName, char* text, int size);

// Rewrites the DataFile with one Rule per path (its first place, the class of
// its last valid Rule), without NULL or invalid Rules and blank lines.
// The DataFile is replaced only when the DataSwap was written completely, and
// never when the DataFile holds content that cannot be read as Rules. Short
// of memory the run leaves the DataFile as it was and says nothing.
void CompactDataFile(CompactionHost& host, const CompactionFiles& files, bool quiet);

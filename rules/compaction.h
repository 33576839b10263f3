#pragma once

// Compress & Repair without windows: the host shows the messages and puts the
// compacted content in the DataFile's place.
enum class MessageIcon { Warning, Information };

class CompactionHost {
public:
    virtual ~CompactionHost() = default;
    virtual void ShowMessage(const char* text, MessageIcon icon) = 0;
    // Keeps other programs from writing `dataFile` from before it is read
    // until ReplaceWith, ReleaseDataFile or the next message, so that the
    // file replaced is the file read. False when it cannot be had: it is
    // missing, or another program keeps writing it. A host that shares the
    // file with no other program needs no hold.
    virtual bool HoldDataFile(const char* dataFile) {
        (void)dataFile;
        return true;
    }
    virtual void ReleaseDataFile() {}
    // Puts a byte-for-byte copy of `file` beside it as `copy`, the copy
    // before that kept one generation older (`copy` + ".old"). False when
    // that fails; the older copies are then as they were.
    virtual bool KeepCopy(const char* file, const char* copy) = 0;
    // Gives `target` the content of `source` in one step, so that a kill or
    // a power cut leaves either the old target or the whole new content,
    // never a torn or empty file. `source` stays as it is. False when that
    // fails; `target` is then untouched.
    virtual bool ReplaceWith(const char* source, const char* target) = 0;
};

// What the copy a repair keeps is called: "<DataFile>.before-repair", and
// the one before it "<DataFile>.before-repair.old".
constexpr char kRepairCopySuffix[] = ".before-repair";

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
// never when the DataFile holds content that cannot be read as Rules. When
// the rewrite drops a line that is neither blank nor part of a NULL Rule or
// of one that a later Rule for its path overrides, the DataFile as it was is
// kept beside it first (kRepairCopySuffix), or it is not replaced. A quiet
// run that replaced nothing says nothing. Short of memory the run leaves the
// DataFile as it was and says nothing.
void CompactDataFile(CompactionHost& host, const CompactionFiles& files, bool quiet);

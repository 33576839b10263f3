#pragma once

// Shared by the rules tests, the fuzzers and the benchmark: scratch folders,
// byte-exact file access, message recording, a synthetic process table, the
// literal algorithms that serve as oracles, and generators of DataFiles and
// process tables.

#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "rules/compaction.h"
#include "rules/enforcement_pass.h"
#include "rules/process_access.h"
#include "support/file_bytes.h"

// A fresh folder below the current one, named after its user, removed with
// everything in it. Portable: the native tests and the fuzzers use it too.
class NamedScratchFolder {
public:
    explicit NamedScratchFolder(const std::string& name);
    ~NamedScratchFolder();
    NamedScratchFolder(const NamedScratchFolder&) = delete;
    NamedScratchFolder& operator=(const NamedScratchFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

struct RecordedMessage {
    std::string text;
    MessageIcon icon;
    bool operator==(const RecordedMessage& other) const {
        return text == other.text && icon == other.icon;
    }
};

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message);

// Records messages; replaces as the program does, with the C library: a
// copy beside the target ("<target>.new"), renamed over it. Keeps copies as
// the program does: the previous copy to "<copy>.old", the file to "<copy>".
// The hold is recorded: `calls` lists "hold", "release", "keep", "replace"
// and "message" in order, and `onHold` runs as the hold begins.
class RecordingHost : public CompactionHost {
public:
    void ShowMessage(const char* text, MessageIcon icon) override;
    bool HoldDataFile(const char* dataFile) override;
    void ReleaseDataFile() override;
    bool KeepCopy(const char* file, const char* copy) override;
    bool ReplaceWith(const char* source, const char* target) override;

    std::vector<RecordedMessage> messages;
    std::vector<std::string> calls;
    std::function<void()> onHold;
    bool holdFails = false;
    bool replaceFails = false;
    bool keepFails = false;
    int replacements = 0;  // successful ones
    int keptCopies = 0;    // successful ones
};

struct FakeProcess {
    uint32_t id;
    std::string path;  // as the system reports it
    uint32_t priorityClass = 0x20;
    bool openable = true;
    bool readable = true;
    uint64_t created = 0;  // 0: the creation time cannot be read
};

// A process table behind ProcessAccess, which is also the enforcement pass's
// host. It records every class change and notice in order, and counts path
// queries and open handles.
class FakeProcessAccess : public ProcessAccess, public EnforcementHost {
public:
    struct Event {
        enum Kind { SetClass, Notice } kind;
        uint32_t id;
        uint32_t value;
        bool operator==(const Event& other) const {
            return kind == other.kind && id == other.id && value == other.value;
        }
    };

    std::vector<FakeProcess> processes;
    std::string ownPath;
    bool enumerationFails = false;

    std::vector<Event> events;
    uint64_t pathQueries = 0;
    int64_t openHandles = 0;
    uint64_t noticeCount = 0;

    bool EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) override;
    ProcessHandle OpenProcess(uint32_t access, bool inherit, uint32_t id) override;
    uint32_t QueryModuleFileName(ProcessHandle process, char* path, uint32_t length) override;
    uint32_t QueryOwnModuleFileName(char* path, uint32_t length) override;
    uint64_t QueryCreationTime(ProcessHandle process) override;
    uint32_t GetPriorityClass(ProcessHandle process) override;
    bool SetPriorityClass(ProcessHandle process, uint32_t classValue) override;
    bool CloseHandle(ProcessHandle handle) override;
    void ShowCorruptNotice() override;

    // True for a process the pass treats as the program itself.
    bool IsOwn(const FakeProcess& process) const;
    // The events on processes other than the program's own, in order.
    std::vector<Event> EventsOnOthers() const;

private:
    FakeProcess* Find(ProcessHandle handle);
};

// True when `content` holds text behind a Ctrl-Z, which text mode hides
// from every reader.
bool TextAfterEndOfFileMark(const std::string& content);

// Why compaction leaves a DataFile of this content alone instead of following
// the literal algorithm, worked out from the bytes alone (None: it compacts).
CompactionRefusal ExpectedRefusal(const std::string& content);
// The warning a loud run shows for that refusal, for a DataFile of that name.
RecordedMessage RefusalMessage(CompactionRefusal refusal,
                               const char* dataFileName = "Velloran_DEVORA.dta.txt");

// Literal transcriptions of the algorithms: one path query per process and
// line, one reread of the DataFile and of the DataSwap per Rule.
void LiteralApplyRequestedPriorities(ProcessAccess& system, EnforcementHost& host,
                                     const char* dataFileName);
void LiteralCompactDataFile(CompactionHost& host, const CompactionFiles& files, bool quiet);
void LiteralEmergencyLowerAll(ProcessAccess& system);

// Random DataFiles and process tables of the shapes users and editors make.
class RulesGenerator {
public:
    explicit RulesGenerator(uint32_t seed);

    std::string DataFile(int ruleCount);
    std::vector<FakeProcess> Processes(int count, const std::string& ownPath);
    std::string OwnPath() const { return ownPath_; }
    std::mt19937& Random() { return random_; }
    // Off: no line ends of a carriage return alone, which compaction refuses,
    // so that a generated file of many lines is still compacted.
    bool loneCarriageReturns = true;

private:
    std::string Pick(const std::vector<std::string>& from);
    std::string Path();
    std::string ClassLine();
    std::string Dress(const std::string& text);  // letter case, blanks, tabs
    std::string LineEnd();

    std::mt19937 random_;
    std::vector<std::string> paths_;
    std::string ownPath_;
};

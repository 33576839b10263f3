/*
 * Supplies test scaffolding for the rules code: scratch folders, a predictor of the refusal
 * compaction should give for a data file's bytes, a host that records every call it gets, and a
 * fake process table with counters and an event log. The fake table hands out handles that are
 * one-based indexes into its process vector, so every query finds its process through Find. Three
 * literal passes apply requested priorities, lower all processes and compact the data file
 * directly over the same host and process interfaces. RulesGenerator draws data files and process
 * tables from one seeded engine, so a given seed always yields the same sequence of files and
 * tables.
 */
#include "rules_testkit.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "base/text_helpers.h"
#include "base/user_texts.h"
#include "support/text_case.h"

#ifdef _WIN32
#include <windows.h>
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

// Names the folder from the given name, the process id and a process-wide atomic counter, so
// folders made in one run, even on different threads, and folders of concurrent test processes get
// distinct names; the third folder named apply in process 812 is rules-scratch-apply-812-2.
NamedScratchFolder::NamedScratchFolder(const std::string& name) {
    static std::atomic<int> counter{0};
    path_ =
        "rules-scratch-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    std::error_code ignored;
    // Removing first clears a leftover from an earlier run that had the same process id; errors of
    // both steps are dropped, so a folder that could not be made only shows when a test writes
    // into it.
    fs::remove_all(path_, ignored);
    fs::create_directories(path_, ignored);
}

NamedScratchFolder::~NamedScratchFolder() {
    std::error_code ignored;
    // Deletes the whole tree, including files the test left, and ignores failures so the
    // destructor cannot throw.
    fs::remove_all(path_, ignored);
}

bool TextAfterEndOfFileMark(const std::string& content) {
    // Only the first 0x1A counts, and it is text-bearing when any byte other than space, tab, CR,
    // LF or another 0x1A follows it: "a\n\x1A\n" gives false, "a\x1A b" gives true.
    const size_t mark = content.find('\x1A');
    return mark != std::string::npos &&
           content.find_first_not_of(std::string(" \t\r\n\x1A"), mark) != std::string::npos;
}

// Checks run in a fixed order (text after the mark, NUL bytes, lone carriage returns, then the
// count of non-blank reads) and the first that applies wins; the NUL and read checks look only at
// bytes before the first 0x1A.
CompactionRefusal ExpectedRefusal(const std::string& content) {
    if (TextAfterEndOfFileMark(content)) {
        return CompactionRefusal::TextAfterEndOfFileMark;
    }
    const std::string read = content.substr(0, content.find('\x1A'));
    if (read.find('\0') != std::string::npos) {
        return CompactionRefusal::NulBytes;
    }
    for (size_t at = read.find('\r'); at != std::string::npos; at = read.find('\r', at + 1)) {
        // A CR is part of a pair only when LF directly follows it, so "a\r" and "a\r\x1A" both
        // count as lone carriage returns.
        if (at + 1 >= content.size() || content[at + 1] != '\n') {
            return CompactionRefusal::LoneCarriageReturns;
        }
    }
    // The non-blank reads of text mode's view (CR LF as LF), each read at
    // most 1039 bytes up to and including a line feed, after a byte-order
    // mark at the very start. One alone is a path line without class, or a
    // last line that is no path line: no Rule.
    std::string view;
    // The byte-order mark is dropped only at offset 0; the same three bytes later stay in the view
    // as text.
    const size_t start = read.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    for (size_t i = start; i < read.size(); ++i) {
        // Lone CRs were refused above, so every CR left here has an LF after it and dropping it
        // turns each CR LF into LF.
        if (!(read[i] == '\r' && i + 1 < read.size() && read[i + 1] == '\n')) {
            view += read[i];
        }
    }
    int reads = 0;
    for (size_t at = 0; at < view.size();) {
        // A 1100-byte line gives two reads; a 1039-byte line followed by LF gives one read of 1039
        // bytes and then a read of the lone LF, which is blank.
        size_t length = std::min(view.size() - at, kLineLength - 1);
        const size_t lineFeed = view.find('\n', at);
        if (lineFeed != std::string::npos && lineFeed - at < length) {
            length = lineFeed - at + 1;
        }
        // Reads holding only spaces, tabs and line feeds are not counted, so "C:\\a.exe\n \n"
        // gives one read.
        if (view.substr(at, length).find_first_not_of(" \t\n") != std::string::npos) {
            ++reads;
        }
        at += length;
    }
    // Exactly one non-blank read means a path without class; zero reads, as for an empty file, and
    // two or more reads both predict no refusal.
    return reads == 1 ? CompactionRefusal::NoRuleRead : CompactionRefusal::None;
}

RecordedMessage RefusalMessage(CompactionRefusal refusal, const char* dataFileName) {
    char text[600];
    // Formats the text for the refusal and data file name into a fixed 600-byte buffer and pairs
    // it with the warning icon.
    FormatRefusalText(refusal, dataFileName, text, sizeof(text));
    return RecordedMessage{text, MessageIcon::Warning};
}

std::ostream& operator<<(std::ostream& out, const RecordedMessage& message) {
    // Any icon other than Warning is printed with the information prefix.
    return out << (message.icon == MessageIcon::Warning ? "[warning] " : "[information] ")
               << message.text;
}

void RecordingHost::ShowMessage(const char* text, MessageIcon icon) {
    // Each host call appends its name to calls before anything else, so the order of message,
    // hold, keep, replace and release calls can be checked even when a call fails.
    calls.push_back("message");
    messages.push_back(RecordedMessage{text, icon});
}

bool RecordingHost::HoldDataFile(const char*) {
    calls.push_back("hold");
    // The onHold hook runs before the result is decided, so a test can change files or flags while
    // the data file is held; holdFails only decides the returned value.
    if (onHold) {
        onHold();
    }
    return !holdFails;
}

void RecordingHost::ReleaseDataFile() {
    calls.push_back("release");
}

bool RecordingHost::KeepCopy(const char* file, const char* copy) {
    calls.push_back("keep");
    // Fails without touching any file when keepFails is set or the source is missing.
    if (keepFails || !FileExists(file)) {
        return false;
    }
    const std::string older = std::string(copy) + ".old";
    // An existing copy is first saved as copy.old, keeping the previous contents one step back; if
    // that save fails the copy is left as it was.
    if (FileExists(copy) && !WriteFileBytes(older, ReadFileBytes(copy))) {
        return false;
    }
    if (!WriteFileBytes(copy, ReadFileBytes(file))) {
        return false;
    }
    // keptCopies counts only keeps that wrote the copy.
    ++keptCopies;
    return true;
}

bool RecordingHost::ReplaceWith(const char* source, const char* target) {
    calls.push_back("replace");
    if (replaceFails || !FileExists(source)) {
        return false;
    }
    // The source bytes go to target.new first and only the move changes target; after a failed
    // write or move the .new file is removed.
    const std::string copy = std::string(target) + ".new";
    if (!WriteFileBytes(copy, ReadFileBytes(source))) {
        remove(copy.c_str());
        return false;
    }
#ifdef _WIN32
    // rename() of the Windows C runtime does not replace an existing file.
    const bool moved = MoveFileExA(copy.c_str(), target, MOVEFILE_REPLACE_EXISTING) != FALSE;
#else
    const bool moved = rename(copy.c_str(), target) == 0;
#endif
    if (!moved) {
        remove(copy.c_str());
        return false;
    }
    // replacements counts only moves that succeeded.
    ++replacements;
    return true;
}

// --- the process table ---

namespace {

// Copies at most length - 1 bytes, always terminates, and returns the bytes copied; length must be
// at least 1. A 10-byte text with length 8 yields 7 bytes.
uint32_t CopyTruncated(const std::string& text, char* out, uint32_t length) {
    uint32_t copied = static_cast<uint32_t>(std::min<size_t>(text.size(), length - 1));
    memcpy(out, text.data(), copied);
    out[copied] = '\0';
    return copied;
}

}  // namespace

FakeProcess* FakeProcessAccess::Find(ProcessHandle handle) {
    // A handle is its process's index plus one, held in the pointer value, so a null handle and
    // any index past the table give no process; handle 3 is processes[2].
    size_t index = reinterpret_cast<uintptr_t>(handle);
    if (index == 0 || index > processes.size()) {
        return nullptr;
    }
    return &processes[index - 1];
}

bool FakeProcessAccess::EnumProcesses(uint32_t* ids, uint32_t bytes, uint32_t* bytesReturned) {
    *bytesReturned = 0;
    ++enumerations;
    if (enumerationFails) {
        return false;
    }
    // Ids that do not fit are dropped: 10 processes and a 16-byte buffer return the first 4 ids
    // and 16 bytes.
    size_t count = std::min<size_t>(processes.size(), bytes / sizeof(uint32_t));
    for (size_t i = 0; i < count; ++i) {
        ids[i] = processes[i].id;
    }
    *bytesReturned = static_cast<uint32_t>(count * sizeof(uint32_t));
    return true;
}

bool FakeProcessAccess::EnumProcessStarts(std::vector<ProcessStart>& starts) {
    starts.clear();
    // With startsInOneLook off the call fails without counting an enumeration.
    if (!startsInOneLook) {
        return false;
    }
    ++enumerations;
    if (enumerationFails) {
        return false;
    }
    // At most kMaxProcessIds entries are returned, in table order.
    for (size_t i = 0; i < processes.size() && i < kMaxProcessIds; ++i) {
        starts.push_back(ProcessStart{processes[i].id, processes[i].created});
    }
    return true;
}

ProcessHandle FakeProcessAccess::OpenProcess(uint32_t, bool, uint32_t id) {
    ++opens;
    // Tables are built with rising ids, most of them evenly spaced: look
    // where the id would stand in such a table before searching them all.
    size_t guess = processes.empty() || id < processes[0].id ? 0 : (id - processes[0].id) / 4;
    // The search wraps around from the guess, so any listed id is found: with ids 8, 12 and 20, id
    // 20 gives guess 3, which wraps to index 0 and finds it at index 2 on the third step.
    // Generated ids rise by multiples of 4, so the guess is never before the right index.
    for (size_t k = 0; k < processes.size(); ++k) {
        const size_t i = (guess + k) % processes.size();
        if (processes[i].id == id) {
            // A listed but unopenable process gives a null handle without raising openHandles.
            if (!processes[i].openable) {
                return nullptr;
            }
            ++openHandles;
            return reinterpret_cast<ProcessHandle>(static_cast<uintptr_t>(i + 1));
        }
    }
    return nullptr;
}

PathForm FakeProcessAccess::QueryModulePath(ProcessHandle handle, char* path, uint32_t length) {
    // The buffer is emptied first so every failure leaves an empty string; an unknown handle fails
    // before pathQueries is counted.
    path[0] = '\0';
    FakeProcess* process = Find(handle);
    if (!process) {
        return PathForm::Unreadable;
    }
    ++pathQueries;
    // Unlike QueryImagePath, this also fails when moduleReadable is clear.
    if (!process->readable || !process->moduleReadable || process->path.empty()) {
        return PathForm::Unreadable;
    }
    CopyTruncated(process->path, path, length);
    // The path is copied even when it is outside the code page; the returned form tells which case
    // the caller got.
    return process->inCodePage ? PathForm::Exact : PathForm::NotInCodePage;
}

PathForm FakeProcessAccess::QueryImagePath(ProcessHandle handle, char* path, uint32_t length) {
    path[0] = '\0';
    FakeProcess* process = Find(handle);
    if (!process) {
        return PathForm::Unreadable;
    }
    ++imagePathQueries;
    // moduleReadable is ignored here, so a process with an unreadable module path can still report
    // its image path.
    if (!process->readable || process->path.empty()) {
        return PathForm::Unreadable;
    }
    CopyTruncated(process->path, path, length);
    return process->inCodePage ? PathForm::Exact : PathForm::NotInCodePage;
}

PathForm FakeProcessAccess::QueryOwnPath(char* path, uint32_t length) {
    // An empty ownPath copies nothing and reports Unreadable; a longer one is cut to length - 1
    // bytes.
    if (CopyTruncated(ownPath, path, length) == 0) {
        return PathForm::Unreadable;
    }
    return ownInCodePage ? PathForm::Exact : PathForm::NotInCodePage;
}

uint64_t FakeProcessAccess::QueryCreationTime(ProcessHandle handle) {
    // Counted before the lookup, so queries on unknown handles count too, and they return 0.
    ++creationTimeQueries;
    FakeProcess* process = Find(handle);
    return process ? process->created : 0;
}

uint32_t FakeProcessAccess::GetPriorityClass(ProcessHandle handle) {
    FakeProcess* process = Find(handle);
    // Unknown handles read as class 0.
    return process ? process->priorityClass : 0;
}

bool FakeProcessAccess::SetPriorityClass(ProcessHandle handle, uint32_t classValue) {
    FakeProcess* process = Find(handle);
    if (!process) {
        return false;
    }
    // The event keeps the requested value even when the table stores another: with
    // realtimeBecomesHigh set, a request for 0x100 is logged as 0x100 and stored as 0x80.
    events.push_back(Event{Event::SetClass, process->id, classValue});
    process->priorityClass = realtimeBecomesHigh && classValue == 0x100 ? 0x80 : classValue;
    return true;
}

bool FakeProcessAccess::CloseHandle(ProcessHandle handle) {
    // Unknown handles fail without changing openHandles.
    if (!Find(handle)) {
        return false;
    }
    --openHandles;
    return true;
}

void FakeProcessAccess::ShowCorruptNotice() {
    // Notices carry id 0 and sit in the same ordered log as class changes.
    events.push_back(Event{Event::Notice, 0, 0});
    ++noticeCount;
}

// Counts a process as the program itself only when it is readable and openable, both paths are
// non-empty with the same code-page state, and the own path, cut to kOwnPathLength - 1 bytes and
// trimmed, equals the process path cut to kProcessPathLength - 1 bytes, ignoring ASCII case. The
// process path is not trimmed, so a trailing space prevents a match.
bool FakeProcessAccess::IsOwn(const FakeProcess& process) const {
    if (!process.readable || !process.openable || process.path.empty() || ownPath.empty() ||
        process.inCodePage != ownInCodePage) {
        return false;
    }
    std::string own = ownPath.substr(0, kOwnPathLength - 1);
    std::vector<char> trimmed(own.begin(), own.end());
    trimmed.push_back('\0');
    // TrimWhitespace works in place on a C string, so the cut own path is first copied into a
    // terminated buffer.
    TrimWhitespace(trimmed.data());
    return AsciiUpper(process.path.substr(0, kProcessPathLength - 1)) == AsciiUpper(trimmed.data());
}

std::vector<FakeProcessAccess::Event> FakeProcessAccess::EventsOnOthers() const {
    // Ids first: the tables of the fuzzers hold thousands of processes.
    std::unordered_set<uint32_t> ownIds;
    for (const FakeProcess& process : processes) {
        if (IsOwn(process)) {
            ownIds.insert(process.id);
        }
    }
    std::vector<Event> others;
    for (const Event& event : events) {
        // Only class changes on own processes are dropped; notices and changes on other processes
        // keep their order.
        if (!(event.kind == Event::SetClass && ownIds.count(event.id) > 0)) {
            others.push_back(event);
        }
    }
    return others;
}

// --- the literal algorithms ---

FILE* LiteralOpenDataFile(const char* name) {
    FILE* file = OpenTextFile(name, "rt");
    if (!file) {
        return nullptr;
    }
    unsigned char start[3] = {};
    // A leading byte-order mark is skipped by leaving the stream just after it; otherwise, files
    // shorter than three bytes included, the file is reopened so reading starts at offset 0.
    if (fread(start, 1, 3, file) == 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) {
        return file;
    }
    fclose(file);
    return OpenTextFile(name, "rt");
}

namespace {

// What both literal passes begin with: every process the system enumerates,
// opened with all access, and the program's own path, trimmed and
// upper-cased. The handles are closed when it goes, as both passes end.
struct LiteralProcesses {
    explicit LiteralProcesses(ProcessAccess& access) : system(access) {
        // At most 4096 ids are taken; a failed or empty enumeration leaves count 0, handles null
        // and ownPath empty, and the destructor then does nothing.
        uint32_t ids[4096];
        uint32_t bytes = 0;
        if (!system.EnumProcesses(ids, sizeof(ids), &bytes) || bytes / 4 == 0) {
            return;
        }
        count = bytes / 4;
        system.QueryOwnPath(ownPath, sizeof(ownPath));
        // The forced terminator keeps ownPath a C string whatever the query wrote into its 520
        // bytes.
        ownPath[sizeof(ownPath) - 1] = '\0';
        TrimWhitespace(ownPath);
        ToUpperInPlace(ownPath);
        handles = new ProcessHandle[count];
        for (uint32_t i = 0; i < count; ++i) {
            // An unopenable process leaves a null handle in its slot; the passes hand it on
            // unchanged and the destructor skips it.
            handles[i] = system.OpenProcess(0x1F0FFF, false, ids[i]);
        }
    }
    ~LiteralProcesses() {
        for (uint32_t i = 0; i < count; ++i) {
            if (handles[i]) {
                system.CloseHandle(handles[i]);
            }
        }
        delete[] handles;
    }
    LiteralProcesses(const LiteralProcesses&) = delete;
    LiteralProcesses& operator=(const LiteralProcesses&) = delete;

    ProcessAccess& system;
    uint32_t count = 0;  // none: the enumeration failed or found nothing
    ProcessHandle* handles = nullptr;
    char ownPath[520] = {};
};

}  // namespace

void LiteralApplyRequestedPriorities(ProcessAccess& system, EnforcementHost& host,
                                     const char* dataFileName) {
    // A missing data file ends the pass before any process is enumerated or opened.
    FILE* file = LiteralOpenDataFile(dataFileName);
    if (!file) {
        return;
    }
    const LiteralProcesses processes(system);
    if (processes.count == 0) {
        fclose(file);
        return;
    }
    const uint32_t count = processes.count;
    ProcessHandle* const handles = processes.handles;
    const char* const ownPath = processes.ownPath;
    bool reported = false;
    char line[1040];
    char path[1040];
    // Each path line is compared with every process, so the own process is set to 0x100 once per
    // path line: a file of three Rules gives it three class changes.
    while (NextPathLine(file, line)) {
        for (uint32_t i = 0; i < count; ++i) {
            if (system.QueryModuleFileName(handles[i], path, sizeof(path)) == 0) {
                continue;
            }
            ToUpperInPlace(path);
            // The own-path test comes first, so a Rule naming the program's own path never applies
            // to it.
            if (strcmp(path, ownPath) == 0) {
                system.SetPriorityClass(handles[i], 0x100);
                continue;
            }
            if (strcmp(path, line) != 0) {
                continue;
            }
            // The class line overwrites line, so the remaining processes of this pass are compared
            // with the class text: a second process with the same path is not matched, while one
            // whose path reads like that class name takes the next line as its class.
            NextNonEmptyLine(file, line);
            // An empty result means the file ended; the remaining processes are still compared,
            // against the empty line.
            if (line[0] == '\0') {
                continue;
            }
            const PriorityClassEntry* row = FindClassByName(line);
            if (row && !IsNullClass(row)) {
                // The class is set only when it differs, so a process already in the requested
                // class produces no event.
                if (system.GetPriorityClass(handles[i]) != row->classValue) {
                    system.SetPriorityClass(handles[i], row->classValue);
                }
            } else if (row) {
                // NULL: no change requested
            } else if (!reported) {
                // An unknown class name shows the corrupt notice at most once per pass; a NULL row
                // changes nothing.
                reported = true;
                host.ShowCorruptNotice();
            }
        }
    }
    fclose(file);
}

void LiteralEmergencyLowerAll(ProcessAccess& system) {
    const LiteralProcesses processes(system);
    const uint32_t count = processes.count;
    ProcessHandle* const handles = processes.handles;
    const char* const ownPath = processes.ownPath;
    char path[1040];
    for (uint32_t i = 0; i < count; ++i) {
        // Processes already at 0x4000 are skipped before their path is read, so the own process
        // keeps 0x4000 if it already has it.
        if (system.GetPriorityClass(handles[i]) == 0x4000) {
            continue;
        }
        if (system.QueryModuleFileName(handles[i], path, sizeof(path)) == 0) {
            continue;
        }
        ToUpperInPlace(path);
        if (strcmp(path, ownPath) == 0) {
            system.SetPriorityClass(handles[i], 0x100);
            continue;
        }
        // Checked after the own-path test, so 0x40 spares every process except the own one; every
        // other process whose path reads is set to 0x4000.
        if (system.GetPriorityClass(handles[i]) == 0x40) {
            continue;
        }
        system.SetPriorityClass(handles[i], 0x4000);
    }
}

// Rewrites the data file as one Rule per path, carrying the last known non-NULL class the file
// gives that path, through a swap file that finally replaces it.
void LiteralCompactDataFile(CompactionHost& host, const CompactionFiles& files, bool quiet) {
    char text[600];
    auto error = [&](const char* name, const char* access) {
        // With quiet set, open failures end the pass without a message.
        if (!quiet) {
            snprintf(text, sizeof(text), kCannotOpenDataFileFormat, name, access);
            host.ShowMessage(text, MessageIcon::Warning);
        }
    };
    FILE* outer = LiteralOpenDataFile(files.dataFile);
    if (!outer) {
        error(files.dataFile, "reading");
        return;
    }
    // Opened with w+t so the swap starts empty; if no Rule qualifies it stays empty and still
    // replaces the data file.
    FILE* swap = OpenTextFile(files.dataSwap, "w+t");
    if (!swap) {
        error(files.dataSwap, "writing");
        fclose(outer);
        return;
    }
    bool firstPending = true;
    bool corrected = false;
    char path[1040];
    char className[1040];
    char second[1040];
    char swapLine[1040];
    while (NextPathLine(outer, path)) {
        NextNonEmptyLine(outer, className);
        // A path without class line ends the reading; the Rules written so far are kept.
        if (className[0] == '\0') {
            break;
        }
        const PriorityClassEntry* row = FindClassByName(className);
        // An unknown class drops the Rule and marks the file as corrected.
        if (!row) {
            corrected = true;
            continue;
        }
        if (IsNullClass(row)) {
            continue;
        }
        // The file is read again from the start to find the last usable class for this path: X
        // with HIGH_PRIORITY_CLASS, then FAST, then IDLE_PRIORITY_CLASS writes X with
        // IDLE_PRIORITY_CLASS, since FAST is unknown and skipped.
        FILE* again = LiteralOpenDataFile(files.dataFile);
        if (!again) {
            error(files.dataFile, "reading");
            fclose(outer);
            if (swap) {
                fclose(swap);
            }
            return;
        }
        while (NextPathLine(again, second)) {
            if (strcmp(second, path) != 0) {
                continue;
            }
            NextNonEmptyLine(again, second);
            if (second[0] == '\0') {
                break;
            }
            const PriorityClassEntry* later = FindClassByName(second);
            if (later && !IsNullClass(later)) {
                strcpy(className, second);
            }
        }
        fclose(again);
        // The first Rule goes into the swap opened at the start, which is then closed; later Rules
        // are appended only after a search of the file, so the swap is never open twice at once.
        if (firstPending) {
            fprintf(swap, "%s\n%s\n", path, className);
            fclose(swap);
            swap = nullptr;
            firstPending = false;
            continue;
        }
        FILE* check = OpenTextFile(files.dataSwap, "rt");
        if (!check) {
            error(files.dataSwap, "reading");
            fclose(outer);
            return;
        }
        bool found = false;
        // Every swap line is compared, class lines included, so a path line HIGH_PRIORITY_CLASS is
        // dropped once a Rule with that class has been written.
        while (fgets(swapLine, sizeof(swapLine), check)) {
            TrimWhitespace(swapLine);
            ToUpperInPlace(swapLine);
            if (strcmp(swapLine, path) == 0) {
                found = true;
                break;
            }
        }
        fclose(check);
        // A path already in the swap was written with its last class, so later occurrences add
        // nothing.
        if (found) {
            continue;
        }
        FILE* append = OpenTextFile(files.dataSwap, "a+t");
        if (!append) {
            error(files.dataSwap, "writing");
            fclose(outer);
            return;
        }
        fprintf(append, "%s\n%s\n", path, className);
        fclose(append);
    }
    fclose(outer);
    if (swap) {
        fclose(swap);
    }
    // The replace runs even after reading stopped at a path without class; its failure is shown
    // only when not quiet.
    if (!host.ReplaceWith(files.dataSwap, files.dataFile) && !quiet) {
        host.ShowMessage(kSwapFailedText, MessageIcon::Warning);
    }
    // The corrected notice appears even in quiet mode; the done notice only outside it, and never
    // together with the corrected one.
    if (corrected) {
        host.ShowMessage(kCompactionCorrectedText, MessageIcon::Information);
    } else if (!quiet) {
        host.ShowMessage(kCompactionDoneText, MessageIcon::Information);
    }
}

// --- generators ---

RulesGenerator::RulesGenerator(uint32_t seed) : random_(seed) {
    // The own path is also one of the paths, so generated files can name the program itself.
    ownPath_ = "C:\\Tools\\Velloran\\Velloran_DEVORA.exe";
    paths_ = {
        "C:\\WINDOWS\\system32\\notepad.exe", "C:\\Program Files\\Game\\game.exe",
        "D:\\tools\\x.exe", "C:\\Program Files\\Media Player\\player.exe",
        "c:\\progra~1\\game\\game.exe", ownPath_,
        // A path line that is also a class name: pairings go astray on it.
        "HIGH_PRIORITY_CLASS",
        // Longer than a line buffer: read as two lines.
        "C:\\" + std::string(1100, 'L') + "\\long.exe",
        "C:\\" + std::string(1036, 'M'),  // exactly 1039 bytes
    };
}

std::string RulesGenerator::Pick(const std::vector<std::string>& from) {
    // from must not be empty; each entry is equally likely.
    return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(random_)];
}

std::string RulesGenerator::Path() {
    return Pick(paths_);
}

std::string RulesGenerator::ClassLine() {
    static const std::vector<std::string> kClasses = {
        "ABOVE_NORMAL_PRIORITY_CLASS",
        "BELOW_NORMAL_PRIORITY_CLASS",
        "HIGH_PRIORITY_CLASS",
        "IDLE_PRIORITY_CLASS",
        "NORMAL_PRIORITY_CLASS",
        "REALTIME_PRIORITY_CLASS",
        "NULL",
        "FAST",
        "high priority class",
    };
    // About 4 class lines in 100 are paths instead; the rest pick evenly among six table names,
    // NULL, an unknown name and a lower-case spelling.
    int roll = std::uniform_int_distribution<int>(0, 99)(random_);
    if (roll < 4) {
        return Path();  // pathological pairing
    }
    return Pick(kClasses);
}

// Leading and trailing blanks are each added with chance 15 in 100; in 40 texts of 100 each
// capital is lowered with chance one half.
std::string RulesGenerator::Dress(const std::string& text) {
    std::string dressed;
    std::uniform_int_distribution<int> percent(0, 99);
    static const char* kBlanks[] = {" ", "\t", "  ", " \t"};
    if (percent(random_) < 15) {
        dressed += kBlanks[percent(random_) % 4];
    }
    bool changeCase = percent(random_) < 40;
    for (char c : text) {
        if (changeCase && c >= 'A' && c <= 'Z' && percent(random_) < 50) {
            c = static_cast<char>(c - 'A' + 'a');
        }
        dressed += c;
    }
    if (percent(random_) < 15) {
        dressed += kBlanks[percent(random_) % 4];
    }
    return dressed;
}

std::string RulesGenerator::LineEnd() {
    int roll = std::uniform_int_distribution<int>(0, 99)(random_);
    // 45 line ends in 100 are CR LF and the rest LF, except that with loneCarriageReturns set
    // rolls 97 to 99 give a bare CR.
    if (roll < 45) {
        return "\r\n";
    }
    if (roll < 97 || !loneCarriageReturns) {
        return "\n";
    }
    return "\r";  // a bare carriage return does not end a line
}

std::string RulesGenerator::DataFile(int ruleCount) {
    std::string file;
    std::uniform_int_distribution<int> percent(0, 99);
    auto blankLines = [&]() {
        // Each further blank line has chance 12 in 100, so long runs are rare but possible.
        while (percent(random_) < 12) {
            static const char* kBlank[] = {"", " ", "\t", "  \t "};
            file += kBlank[percent(random_) % 4];
            file += LineEnd();
        }
    };
    for (int rule = 0; rule < ruleCount; ++rule) {
        blankLines();
        file += Dress(Path()) + LineEnd();
        blankLines();
        if (percent(random_) >= 5) {  // now and then a Rule lacks its class line
            file += Dress(ClassLine()) + LineEnd();
        }
    }
    blankLines();
    // One ending per file: under 20 the trailing line ends are cut, 20 to 24 a path without line
    // end, then a NUL, an end-of-file mark, a leading byte-order mark and a misplaced one; rolls
    // from 39 leave the file as built. An empty file with a roll under 20 falls through to the
    // dangling path.
    int roll = percent(random_);
    if (roll < 20 && !file.empty()) {
        // The last line without its line end.
        while (!file.empty() && (file.back() == '\n' || file.back() == '\r')) {
            file.pop_back();
        }
    } else if (roll < 25) {
        file += Dress(Path());  // a dangling path line without line end
    } else if (roll < 27) {
        // The insertion point may be the very end of the file.
        file.insert(std::uniform_int_distribution<size_t>(0, file.size())(random_), 1, '\0');
    } else if (roll < 29) {
        file.insert(std::uniform_int_distribution<size_t>(0, file.size())(random_), 1, '\x1A');
    } else if (roll < 37) {
        file.insert(0, "\xEF\xBB\xBF");  // saved as "UTF-8 with BOM"
    } else if (roll < 39 && !file.empty()) {
        // The same bytes anywhere but at the start are text.
        file.insert(std::uniform_int_distribution<size_t>(1, file.size())(random_), "\xEF\xBB\xBF");
    }
    return file;
}

std::vector<FakeProcess> RulesGenerator::Processes(int count, const std::string& ownPath) {
    static const uint32_t kClasses[] = {0x20, 0x40, 0x80, 0x100, 0x4000, 0x8000};
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<FakeProcess> processes;
    // Ids start at a multiple of 4 and rise by 4 to 200 each step, so they are distinct, ascending
    // multiples of 4, which keeps the guess in OpenProcess at or past the right index.
    uint32_t id = 4 + 4 * std::uniform_int_distribution<uint32_t>(0, 100)(random_);
    for (int i = 0; i < count; ++i) {
        FakeProcess process;
        id += 4 * std::uniform_int_distribution<uint32_t>(1, 50)(random_);
        process.id = id;
        int roll = percent(random_);
        // About one process in ten carries the own path; IsOwn ignores case, so only the trailing
        // space below or unreadable and unopenable flags stop it matching.
        if (roll < 10) {
            process.path = ownPath;
        } else {
            process.path = Path();
        }
        // The system reports paths in its own letter case.
        for (char& c : process.path) {
            if (c >= 'A' && c <= 'Z' && percent(random_) < 30) {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        if (percent(random_) < 4) {
            process.path += ' ';  // never trimmed, so never matches
        }
        // Classes come evenly from six values; about 8 processes in 100 are unreadable and 5 in
        // 100 unopenable, each drawn on its own.
        process.priorityClass = kClasses[percent(random_) % 6];
        process.readable = percent(random_) >= 8;
        process.openable = percent(random_) >= 5;
        processes.push_back(process);
    }
    return processes;
}

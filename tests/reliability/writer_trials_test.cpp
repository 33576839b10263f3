// Writer trials: while the real Compress & Repair compacts a DataFile of
// 100,000 Rules, another Windows program writes the same file, as a script,
// an editor or a second copy of the program would. Afterwards every Rule
// whose write succeeded must be in the DataFile, and every Rule the file held
// before (one per path after the compaction). Nothing is killed: what is tried
// here is the lost update, a write that lands between the compaction's
// reading of the file and its replacement.
//
// Each round writes the DataFile afresh, starts the writer
// (tests/support/other_writer.cpp), waits for its first write, runs
// Compress & Repair in this process (loud and quiet rounds by turns, boxes
// answered), lets the writer go on a moment and stops it. The writer logs
// every write it made with the times it began and succeeded, on the same
// clock (QueryPerformanceCounter) as the compaction's start and end here, so
// each suite prints how many writes succeeded inside the compaction's window
// and how many were held off by a sharing violation or access denied and
// tried again. The compaction's own file calls are traced through the table
// of win/file_calls.h; a round that loses a Rule prints them beside the
// writer's writes, in the order of their times.
//
// DEVORA_WRITER_ROUNDS sets the rounds of each appending writer (default 3),
// DEVORA_EDITOR_ROUNDS those of each editor (default 3);
// scripts/writer-trials.sh runs more. DEVORA_WRITER_SEED seeds the moment the
// compaction starts at.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "reliability/large_data_file.h"
#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "rules/win32/compress_repair.h"
#include "support/box_answerer.h"
#include "support/environment_number.h"
#include "support/file_bytes.h"
#include "support/helper_process.h"
#include "support/scratch_folder.h"
#include "win/file_calls.h"

#ifndef DEVORA_OTHER_WRITER_EXE
#error "DEVORA_OTHER_WRITER_EXE must name the other writer"
#endif

namespace {

constexpr char kDataFile[] = "Velloran_DEVORA.dta.txt";
constexpr char kDataSwap[] = "Velloran_DataSwap.txt";
constexpr char kLog[] = "other-writer.log";
constexpr char kWrittenClass[] = "HIGH_PRIORITY_CLASS";
// Rounds of one writer whose timeline is printed when they lose a Rule.
constexpr int kMostTimelines = 5;

long long Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

long long CounterFrequency() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return frequency.QuadPart;
}

// The compaction's own calls on the DataFile and the files beside it, with
// their times: printed beside the writer's writes for a round that lost a
// Rule, they show the moment it was lost in.
struct TracedCall {
    long long at;
    std::string what;
};
std::vector<TracedCall> gTrace;

void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
    char text[400];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(text, sizeof(text), format, arguments);
    va_end(arguments);
    gTrace.push_back({Counter(), text});
}

HANDLE WINAPI TracedCreateFile(LPCSTR name, DWORD access, DWORD share,
                               LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                               HANDLE model) {
    const HANDLE file =
        RealFileCalls().createFile(name, access, share, security, disposition, flags, model);
    const DWORD error = GetLastError();
    Trace("open %s (access %#lx, share %lu, disposition %lu): %s %lu", name, access, share,
          disposition, file == INVALID_HANDLE_VALUE ? "error" : "handle",
          file == INVALID_HANDLE_VALUE
              ? error
              : static_cast<unsigned long>(reinterpret_cast<uintptr_t>(file)));
    SetLastError(error);
    return file;
}

BOOL WINAPI TracedCloseHandle(HANDLE handle) {
    Trace("close handle %lu", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(handle)));
    return RealFileCalls().closeHandle(handle);
}

BOOL WINAPI TracedMoveFileEx(LPCSTR from, LPCSTR to, DWORD flags) {
    const BOOL moved = RealFileCalls().moveFileEx(from, to, flags);
    const DWORD error = GetLastError();
    Trace("move %s -> %s (flags %lu): %s %lu", from, to, flags, moved ? "moved" : "error",
          moved ? 0 : error);
    SetLastError(error);
    return moved;
}

BOOL WINAPI TracedDeleteFile(LPCSTR name) {
    const BOOL deleted = RealFileCalls().deleteFile(name);
    const DWORD error = GetLastError();
    Trace("delete %s: %s %lu", name, deleted ? "deleted" : "error", deleted ? 0 : error);
    SetLastError(error);
    return deleted;
}

HANDLE WINAPI TracedReOpenFile(HANDLE original, DWORD access, DWORD share, DWORD flags) {
    const HANDLE file = RealFileCalls().reOpenFile(original, access, share, flags);
    const DWORD error = GetLastError();
    Trace("reopen handle %lu (access %#lx, share %lu): %s %lu",
          static_cast<unsigned long>(reinterpret_cast<uintptr_t>(original)), access, share,
          file == INVALID_HANDLE_VALUE ? "error" : "handle",
          file == INVALID_HANDLE_VALUE
              ? error
              : static_cast<unsigned long>(reinterpret_cast<uintptr_t>(file)));
    SetLastError(error);
    return file;
}

BOOL WINAPI TracedSetFileInformationByHandle(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind,
                                             LPVOID information, DWORD size) {
    const BOOL set = RealFileCalls().setFileInformationByHandle(file, kind, information, size);
    const DWORD error = GetLastError();
    if (kind == FileRenameInfo) {
        const FILE_RENAME_INFO* rename = static_cast<const FILE_RENAME_INFO*>(information);
        char to[MAX_PATH] = {};
        WideCharToMultiByte(CP_ACP, 0, rename->FileName,
                            static_cast<int>(rename->FileNameLength / sizeof(WCHAR)), to,
                            sizeof(to) - 1, nullptr, nullptr);
        Trace("move handle %lu -> %s (replace %d): %s %lu",
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(file)), to,
              rename->ReplaceIfExists ? 1 : 0, set ? "moved" : "error", set ? 0 : error);
    } else {
        Trace("set information %d on handle %lu: %s %lu", static_cast<int>(kind),
              static_cast<unsigned long>(reinterpret_cast<uintptr_t>(file)), set ? "set" : "error",
              set ? 0 : error);
    }
    SetLastError(error);
    return set;
}

// Puts the traced calls in place while it lives.
class FileCallTrace {
public:
    FileCallTrace() {
        gTrace.clear();
        FileCalls& calls = UsedFileCalls();
        calls.createFile = TracedCreateFile;
        calls.closeHandle = TracedCloseHandle;
        calls.moveFileEx = TracedMoveFileEx;
        calls.deleteFile = TracedDeleteFile;
        calls.reOpenFile = TracedReOpenFile;
        calls.setFileInformationByHandle = TracedSetFileInformationByHandle;
    }
    ~FileCallTrace() { UsedFileCalls() = RealFileCalls(); }
    FileCallTrace(const FileCallTrace&) = delete;
    FileCallTrace& operator=(const FileCallTrace&) = delete;
};

// One write the other writer made, from its log.
struct Write {
    std::string path;
    int heldOff = 0;  // tries that met a sharing violation or access denied
    long long began = 0;
    long long done = 0;
};

struct WriterLog {
    long long frequency = 0;
    std::vector<Write> succeeded;
    std::vector<std::string> gaveUp;  // held off for too long
    std::vector<std::string> failed;  // any other failure
};

WriterLog ReadWriterLog() {
    WriterLog log;
    const std::string text = ReadFileBytes(kLog);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        char what[16] = {};
        char path[200] = {};
        Write write;
        if (sscanf(line.c_str(), "freq %lld", &log.frequency) == 1) {
            continue;
        }
        if (sscanf(line.c_str(), "%15s %199s %d %lld %lld", what, path, &write.heldOff,
                   &write.began, &write.done) == 5 &&
            strcmp(what, "ok") == 0) {
            write.path = path;
            log.succeeded.push_back(write);
        } else if (strncmp(line.c_str(), "gaveup ", 7) == 0) {
            log.gaveUp.push_back(line);
        } else if (!line.empty()) {
            log.failed.push_back(line);
        }
    }
    return log;
}

// The other writer, running until it is stopped.
class OtherWriter {
public:
    OtherWriter(const std::string& mode, int round, int pauseMillis) {
        const std::string commandLine = std::string("\"") + DEVORA_OTHER_WRITER_EXE + "\" " + mode +
                                        " " + kLog + " " + std::to_string(round) + " " +
                                        ready_.Name() + " " + stop_.Name() + " " +
                                        std::to_string(pauseMillis);
        switch (process_.StartAndWait(commandLine, ready_.Handle(), 60000)) {
            case OwnedProcess::Readiness::Ready:
                started_ = true;
                break;
            case OwnedProcess::Readiness::NotStarted:
                why_ = "CreateProcess failed with " + std::to_string(GetLastError());
                break;
            case OwnedProcess::Readiness::Ended: {
                DWORD code = 0;
                GetExitCodeProcess(process_.Handle(), &code);
                why_ = "it ended with code " + std::to_string(code) + " before its first write";
                break;
            }
            case OwnedProcess::Readiness::TimedOut:
                why_ = "no first write within 60 s";
                break;
        }
    }
    ~OtherWriter() {
        if (process_.Handle() && !Stop()) {
            TerminateProcess(process_.Handle(), 9);
            WaitForSingleObject(process_.Handle(), 10000);
        }
    }
    OtherWriter(const OtherWriter&) = delete;
    OtherWriter& operator=(const OtherWriter&) = delete;

    // True once its first write succeeded; otherwise Why() tells.
    bool Started() const { return started_; }
    const std::string& Why() const { return why_; }

    // True when it ended by itself, its log written, within the time.
    bool Stop() {
        SetEvent(stop_.Handle());
        DWORD code = 1;
        return WaitForSingleObject(process_.Handle(), 60000) == WAIT_OBJECT_0 &&
               GetExitCodeProcess(process_.Handle(), &code) && code == 0;
    }

private:
    const NamedEvent ready_{"writer-trial"};
    const NamedEvent stop_{"writer-trial-stop"};
    OwnedProcess process_;
    bool started_ = false;
    std::string why_;
};

// The Rules of a DataFile as the program's readers pair them: path (trimmed,
// upper-cased) to the classes it is given.
std::unordered_multimap<std::string, std::string> PairedRules(const std::string& file = kDataFile) {
    std::vector<Rule> rules;
    ReadPairedRules(file.c_str(), &rules);
    std::unordered_multimap<std::string, std::string> byPath;
    for (Rule& rule : rules) {
        byPath.emplace(std::move(rule.path), std::move(rule.className));
    }
    return byPath;
}

bool HasRule(const std::unordered_multimap<std::string, std::string>& rules,
             const std::string& path, const char* className) {
    auto range = rules.equal_range(path);
    for (auto rule = range.first; rule != range.second; ++rule) {
        const PriorityClassEntry* row = FindClassByName(rule->second.c_str());
        if (className ? rule->second == className : row && !IsNullClass(row)) {
            return true;
        }
    }
    return false;
}

struct Figures {
    int rounds = 0;
    int compacted = 0;  // rounds whose compaction's result stood at the end
    int writes = 0;     // writes that succeeded
    int inside = 0;     // of them, succeeded while the compaction ran
    int met = 0;        // of them, under way at some moment while it ran
    int heldOff = 0;    // of them, held off at first and tried again
    int heldOffInside = 0;
    int gaveUp = 0;
    int failed = 0;
    // Of the writes that failed, loads that found no DataFile: it has no
    // name for a moment while it is replaced (moved aside, then the new
    // one moved in).
    int foundNoDataFile = 0;
    int nameTaken = 0;  // the new content found the name taken by another program
    int roundsNameTaken = 0;
    int mostNameTaken = 0;  // in one compaction
    int lost = 0;           // Rules whose write succeeded, missing afterwards
    int lostOriginal = 0;   // paths the DataFile held before, missing afterwards
    int leftovers = 0;      // copies a replacement left beside the DataFile (shown only)
    double longestWindowMillis = 0;
    std::map<std::string, int> boxes;  // what the compaction showed, how often
};

void Print(const char* kind, const Figures& figures) {
    printf(
        "writer trials %s: %d rounds, %d left the DataFile compacted; %d writes succeeded, %d "
        "inside the compaction's window (%d under way in it), %d held off and retried (%d of "
        "them inside); %d given "
        "up, %d failed (%d of them loads that found no DataFile); %d Rules lost, %d of the "
        "DataFile's paths lost, %d copies left beside it; the new content found its name taken "
        "%d times in %d rounds, at most %d in one; longest window %.0f ms\n",
        kind, figures.rounds, figures.compacted, figures.writes, figures.inside, figures.met,
        figures.heldOff, figures.heldOffInside, figures.gaveUp, figures.failed,
        figures.foundNoDataFile, figures.lost, figures.lostOriginal, figures.leftovers,
        figures.nameTaken, figures.roundsNameTaken, figures.mostNameTaken,
        figures.longestWindowMillis);
    for (const auto& box : figures.boxes) {
        std::string text = box.first;
        std::replace(text.begin(), text.end(), '\n', ' ');
        printf("  box %dx: %s\n", box.second, text.c_str());
    }
    fflush(stdout);
}

// One kind of other writer: its mode on the writer's command line, the pause
// between its writes, and whether it is an editor (DEVORA_EDITOR_ROUNDS
// then sets its rounds, DEVORA_WRITER_ROUNDS otherwise).
struct WriterKind {
    const char* name;  // of its test
    const char* mode;
    bool editor;
    int pauseMillis;
};

const WriterKind kWriterKinds[] = {
    // A script: open for append, write one Rule, close, every 2 ms.
    {"AScriptAppendingRules", "append", false, 2},
    // An editor that saves the whole file in place: truncated, then rewritten.
    {"AnEditorSavingInPlace", "edit-inplace", true, 10},
    // An editor that writes a temporary file and moves it over the DataFile.
    {"AnEditorMovingATemporaryFileOver", "edit-move", true, 10},
    // A second copy of the program recording Rules with its own AppendRule.
    {"ASecondCopysAppendRule", "appendrule", false, 2},
};

void PrintTo(const WriterKind& kind, std::ostream* out) {
    *out << kind.mode;
}

class WriterTrials : public ::testing::TestWithParam<WriterKind> {
protected:
    void SetUp() override {
        base_ = LargeDataFile();
        ASSERT_TRUE(WriteFileBytes(kDataFile, base_));
        for (const auto& rule : PairedRules()) {
            const PriorityClassEntry* row = FindClassByName(rule.second.c_str());
            if (row && !IsNullClass(row)) {
                basePaths_.insert(rule.first);
            }
        }
        ASSERT_GT(basePaths_.size(), 1000u);
    }

    // Rounds of one writer against Compress & Repair; the figures say what
    // each round saw, and every round that lost a Rule prints which and when.
    Figures Run(const std::string& mode, int rounds, int pauseMillis) {
        Figures figures;
        int troubledRounds = 0;
        const double millisPerCount = 1000.0 / static_cast<double>(CounterFrequency());
        for (int round = 0; round < rounds; ++round) {
            const bool quiet = round % 2 == 1;
            const int troubleBefore = figures.lost + figures.lostOriginal + figures.leftovers +
                                      figures.gaveUp + figures.failed;
            WriteFileBytes(kDataFile, base_);
            DeleteFileA(kDataSwap);
            DeleteFileA(kLog);
            long long start = 0;
            long long end = 0;
            {
                OtherWriter writer(mode, round, pauseMillis);
                EXPECT_TRUE(writer.Started()) << mode << " round " << round << ": " << writer.Why();
                if (!writer.Started()) {
                    printf("round %d (%s): the writer's log: %s\n", round, mode.c_str(),
                           ReadFileBytes(kLog).c_str());
                    return figures;
                }
                // The compaction starts at a varying moment of the writer's cycle.
                Sleep(std::uniform_int_distribution<DWORD>(0, 20)(random_));
                answerer_.Clear();
                const FileCallTrace trace;
                start = Counter();
                CompressAndRepairDataFile(nullptr, quiet);
                end = Counter();
                // Writes just after the replacement must stay as well.
                Sleep(20);
                EXPECT_TRUE(writer.Stop()) << mode << " round " << round;
            }
            ++figures.rounds;
            figures.longestWindowMillis =
                std::max(figures.longestWindowMillis, (end - start) * millisPerCount);
            for (const SeenBox& box : answerer_.Seen()) {
                ++figures.boxes[box.text];
            }
            // The compaction's result stands when the DataFile begins with the
            // DataSwap's content: writers may only have added to it since.
            // An editor that loaded the file before the replacement and saved
            // it after puts the uncompacted text back, with every Rule.
            const std::string swap = ReadFileBytes(kDataSwap);
            const std::string now = ReadFileBytes(kDataFile);
            const bool compacted = swap != "<missing>" && !swap.empty() && now.rfind(swap, 0) == 0;
            figures.compacted += compacted;

            // Files a replacement left beside the DataFile: what they hold
            // is in no reader's sight. Where the lost Rules went is told
            // below.
            std::vector<std::pair<std::string, std::unordered_multimap<std::string, std::string>>>
                beside;
            for (const char* suffix : {".new", ".replaced", ".unplaced"}) {
                const std::string name = std::string(kDataFile) + suffix;
                if (FileExists(name)) {
                    ++figures.leftovers;
                    beside.emplace_back(name, PairedRules(name));
                    printf("round %d (%s): %s left beside the DataFile, %zu bytes (DataFile %zu)\n",
                           round, mode.c_str(), name.c_str(), ReadFileBytes(name).size(),
                           now.size());
                    DeleteFileA(name.c_str());
                }
            }
            const WriterLog log = ReadWriterLog();
            EXPECT_EQ(log.frequency, CounterFrequency()) << "the writer's clock differs";
            figures.gaveUp += static_cast<int>(log.gaveUp.size());
            figures.failed += static_cast<int>(log.failed.size());
            for (const std::string& line : log.failed) {
                char step[32] = {};
                unsigned long error = 0;
                if (sscanf(line.c_str(), "%*s %*s %31s %lu", step, &error) == 2 &&
                    strcmp(step, "load") == 0 && error == ERROR_FILE_NOT_FOUND) {
                    ++figures.foundNoDataFile;
                }
            }
            int nameTaken = 0;
            for (const TracedCall& call : gTrace) {
                nameTaken += call.what.rfind("move ", 0) == 0 &&
                             call.what.find(".new -> ") != std::string::npos &&
                             call.what.find("error 183") != std::string::npos;
            }
            figures.nameTaken += nameTaken;
            figures.roundsNameTaken += nameTaken > 0;
            figures.mostNameTaken = std::max(figures.mostNameTaken, nameTaken);
            for (const std::string& line : log.gaveUp) {
                printf("round %d (%s): %s\n", round, mode.c_str(), line.c_str());
            }
            for (const std::string& line : log.failed) {
                printf("round %d (%s): %s\n", round, mode.c_str(), line.c_str());
            }
            if (getenv("DEVORA_WRITER_DEBUG")) {
                printf("round %d (%s, %s): window %.1f ms, %s, %zu writes:", round, mode.c_str(),
                       quiet ? "quiet" : "loud", (end - start) * millisPerCount,
                       compacted ? "compacted" : "not compacted", log.succeeded.size());
                for (const Write& write : log.succeeded) {
                    printf(" %+.1f..%+.1f%s", (write.began - start) * millisPerCount,
                           (write.done - start) * millisPerCount, write.heldOff ? "h" : "");
                }
                printf("\n");
            }
            const auto rules = PairedRules();
            auto whereElse = [&](const std::string& path, const char* className) {
                std::string where;
                for (const auto& file : beside) {
                    if (HasRule(file.second, path, className)) {
                        where += ", in " + file.first;
                    }
                }
                return where;
            };
            for (const Write& write : log.succeeded) {
                const bool inside = write.done >= start && write.done <= end;
                ++figures.writes;
                figures.inside += inside;
                figures.met += write.began <= end && write.done >= start;
                figures.heldOff += write.heldOff > 0;
                figures.heldOffInside += write.heldOff > 0 && inside;
                if (!HasRule(rules, write.path, kWrittenClass)) {
                    ++figures.lost;
                    printf(
                        "round %d (%s, %s): lost %s, held off %d times, its write from %+.1f to "
                        "%+.1f ms of the compaction's start (window %.1f ms)%s\n",
                        round, mode.c_str(), quiet ? "quiet" : "loud", write.path.c_str(),
                        write.heldOff, (write.began - start) * millisPerCount,
                        (write.done - start) * millisPerCount, (end - start) * millisPerCount,
                        whereElse(write.path, kWrittenClass).c_str());
                }
            }
            int lostOriginal = 0;
            std::map<std::string, int> lostOriginalBeside;
            for (const std::string& path : basePaths_) {
                if (!HasRule(rules, path, nullptr)) {
                    ++lostOriginal;
                    ++lostOriginalBeside[whereElse(path, nullptr)];
                }
            }
            for (const auto& where : lostOriginalBeside) {
                printf("round %d (%s, %s): %d of the DataFile's %zu paths lost%s\n", round,
                       mode.c_str(), quiet ? "quiet" : "loud", where.second, basePaths_.size(),
                       where.first.c_str());
            }
            figures.lostOriginal += lostOriginal;
            const bool troubled = figures.lost + figures.lostOriginal + figures.leftovers +
                                      figures.gaveUp + figures.failed >
                                  troubleBefore;
            if (troubled && ++troubledRounds <= kMostTimelines) {
                PrintTimeline(round, mode, log, start, end, millisPerCount);
            }
        }
        return figures;
    }

    // The compaction's calls and the writer's writes of one round, in the
    // order of their times, in milliseconds from the compaction's start.
    static void PrintTimeline(int round, const std::string& mode, const WriterLog& log,
                              long long start, long long end, double millisPerCount) {
        std::vector<TracedCall> timeline = gTrace;
        timeline.push_back({start, "Compress & Repair starts"});
        timeline.push_back({end, "Compress & Repair returns"});
        for (const std::string& line : log.failed) {
            long long at = 0;
            if (sscanf(line.c_str(), "%*s %*s %*s %*u %lld", &at) == 1) {
                timeline.push_back({at, "  writer " + line});
            }
        }
        for (const Write& write : log.succeeded) {
            timeline.push_back({write.began, "  writer begins " + write.path});
            timeline.push_back({write.done, "  writer wrote " + write.path + " (held off " +
                                                std::to_string(write.heldOff) + " times)"});
        }
        std::stable_sort(timeline.begin(), timeline.end(),
                         [](const TracedCall& a, const TracedCall& b) { return a.at < b.at; });
        printf("round %d (%s), what happened:\n", round, mode.c_str());
        for (const TracedCall& entry : timeline) {
            printf("  %+9.2f ms  %s\n", (entry.at - start) * millisPerCount, entry.what.c_str());
        }
    }

    // What every kind of writer must show: no Rule lost, every write
    // either done or held off with an error it could try again on, and
    // writes that met the compaction, or the trial proved nothing. Copies
    // left beside the DataFile and loads that found no DataFile for a moment
    // are counted and shown, not failed: what matters here is that the
    // DataFile holds every Rule whose write succeeded.
    static void ExpectNoLoss(const Figures& figures, int rounds) {
        EXPECT_EQ(figures.rounds, rounds);
        EXPECT_EQ(figures.lost, 0);
        EXPECT_EQ(figures.lostOriginal, 0);
        EXPECT_EQ(figures.gaveUp, 0);
        EXPECT_EQ(figures.failed, figures.foundNoDataFile);
        EXPECT_GT(figures.met, 0) << "no write met the compaction";
    }

    CurrentScratchFolder folder_;
    BoxAnswerer answerer_;
    std::mt19937 random_{static_cast<uint32_t>(EnvironmentNumber("DEVORA_WRITER_SEED", 20240611))};
    const int writerRounds_ = EnvironmentNumber("DEVORA_WRITER_ROUNDS", 3);
    const int editorRounds_ = EnvironmentNumber("DEVORA_EDITOR_ROUNDS", 3);
    std::string base_;
    std::unordered_set<std::string> basePaths_;
};

TEST_P(WriterTrials, LosesNoRule) {
    const WriterKind& kind = GetParam();
    const int rounds = kind.editor ? editorRounds_ : writerRounds_;
    const Figures figures = Run(kind.mode, rounds, kind.pauseMillis);
    Print(kind.mode, figures);
    ExpectNoLoss(figures, rounds);
}

INSTANTIATE_TEST_SUITE_P(EachWriter, WriterTrials, ::testing::ValuesIn(kWriterKinds),
                         [](const ::testing::TestParamInfo<WriterKind>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace

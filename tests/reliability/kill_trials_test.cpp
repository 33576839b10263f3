// Kill trials: a child runs the real code on a DataFile (Compress & Repair of
// 100,000 Rules, AppendRule in a loop, the backup rotation of Exit) and is
// ended with TerminateProcess at a random moment, as Task Manager ends a
// program. Afterwards every file must be byte for byte as it was before the
// operation or as it is after it: never torn, never empty, never missing.
//
// The child logs when it enters and leaves the step that changes those files;
// the kill times aim at that window, measured once per kind of trial on a run
// that is not killed. Each suite prints how many trials landed inside it.
//
// DEVORA_KILL_TRIALS sets the trials per kind (default 8; scripts/kill-trials.sh
// runs more), DEVORA_KILL_SEED the seed. DEVORA_KILL_CONTROL_TRIALS also runs
// the control: the CopyFileA of old, which the trials must see tear the file.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "reliability/kill_trial_rules.h"
#include "reliability/large_data_file.h"
#include "base/user_texts.h"
#include "rules/win32/append_rule.h"
#include "rules/win32/compress_repair.h"
#include "rules/win32/data_file_leftovers.h"
#include "support/box_answerer.h"
#include "support/environment_number.h"
#include "support/file_bytes.h"
#include "support/formatted_text.h"
#include "support/helper_process.h"
#include "support/scratch_folder.h"

#ifndef DEVORA_KILL_CHILD_EXE
#error "DEVORA_KILL_CHILD_EXE must name the kill-trial child"
#endif

namespace {

constexpr char kDataFile[] = "Velloran_DEVORA.dta.txt";
constexpr char kOld[] = "Velloran_DEVORA.dta.txt.old";
constexpr char kOldOld[] = "Velloran_DEVORA.dta.txt.old.old";
constexpr char kLog[] = "kill-trial.log";

// What the child logged: "<what> <index or -> <microseconds after ready>".
struct LogEntry {
    std::string what;
    long index;
    long long micros;
};

std::vector<LogEntry> ReadLog() {
    std::vector<LogEntry> entries;
    const std::string text = ReadFileBytes(kLog);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            break;  // a line the kill cut short
        }
        char what[16] = {};
        char index[24] = {};
        long long micros = 0;
        if (sscanf(text.substr(start, end - start).c_str(), "%15s %23s %lld", what, index,
                   &micros) == 3) {
            entries.push_back({what, index[0] == '-' ? -1 : atol(index), micros});
        }
        start = end + 1;
    }
    return entries;
}

const LogEntry* Last(const std::vector<LogEntry>& log, const std::string& what) {
    for (auto entry = log.rbegin(); entry != log.rend(); ++entry) {
        if (entry->what == what) {
            return &*entry;
        }
    }
    return nullptr;
}

// A running child, ended when it goes.
class Child {
public:
    Child(const std::string& mode, const std::string& extra = "") {
        const std::string commandLine = std::string("\"") + DEVORA_KILL_CHILD_EXE + "\" " + mode +
                                        " " + kLog + " " + ready_.Name() + " " + enter_.Name() +
                                        (extra.empty() ? "" : " " + extra);
        started_ = process_.StartAndWait(commandLine, ready_.Handle(), 60000) ==
                   OwnedProcess::Readiness::Ready;
        QueryPerformanceCounter(&readyAt_);
    }
    ~Child() { Kill(); }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    bool Started() const { return started_; }

    // Waits until `micros` after the child said it is ready, then ends it.
    void KillAt(long long micros) { KillAfter(readyAt_, micros); }

    // Waits until the child enters its window, then ends it `micros` later.
    // Its own run is the same; only the kill is timed from the window, whose
    // start moves from run to run with the load of the machine.
    void KillAfterEntering(long long micros) {
        HANDLE both[] = {enter_.Handle(), process_.Handle()};
        if (WaitForMultipleObjects(2, both, FALSE, 60000) != WAIT_OBJECT_0) {
            return;
        }
        LARGE_INTEGER entered;
        QueryPerformanceCounter(&entered);
        KillAfter(entered, micros);
    }

    // False when the child did not end by itself within the time.
    bool WaitForEnd(DWORD millis) const {
        return WaitForSingleObject(process_.Handle(), millis) == WAIT_OBJECT_0;
    }

    DWORD ExitCode() const {
        DWORD code = 0;
        GetExitCodeProcess(process_.Handle(), &code);
        return code;
    }

private:
    void KillAfter(LARGE_INTEGER start, long long micros) {
        LARGE_INTEGER frequency;
        QueryPerformanceFrequency(&frequency);
        const long long target = start.QuadPart + micros * frequency.QuadPart / 1000000;
        LARGE_INTEGER now;
        QueryPerformanceCounter(&now);
        const long long leftMillis = (target - now.QuadPart) * 1000 / frequency.QuadPart;
        if (leftMillis > 3) {
            // Blocks most of the time; only the last milliseconds are counted
            // out, for a kill time finer than the scheduler's.
            if (WaitForSingleObject(process_.Handle(), static_cast<DWORD>(leftMillis - 2)) ==
                WAIT_OBJECT_0) {
                return;
            }
        }
        do {
            QueryPerformanceCounter(&now);
        } while (now.QuadPart < target && process_.Running());
        Kill();
    }

    void Kill() {
        if (process_.Running()) {
            TerminateProcess(process_.Handle(), 9);
            WaitForSingleObject(process_.Handle(), 10000);
            // Wine reports the process ended once its threads are told to
            // stop; the Unix process may still finish the system call it is
            // in. Give it that moment before the files are read.
            Sleep(50);
        }
    }

    const NamedEvent ready_{"kill-trial"};
    const NamedEvent enter_{"kill-trial-enter"};
    OwnedProcess process_;
    bool started_ = false;
    LARGE_INTEGER readyAt_ = {};
};

struct Figures {
    int trials = 0;
    int inside = 0;        // the kill landed between "enter" and "leave"
    int before = 0;        // the files as they were before
    int after = 0;         // the files as the operation leaves them
    int intermediate = 0;  // allowed states between (see each kind)
    int broken = 0;        // anything else: torn, empty or missing
};

void Print(const char* kind, const Figures& figures) {
    printf(
        "kill trials %s: %d trials, %d inside the window, %d before, %d after, %d between, "
        "%d broken\n",
        kind, figures.trials, figures.inside, figures.before, figures.after, figures.intermediate,
        figures.broken);
    fflush(stdout);
}

class KillTrials : public ::testing::Test {
protected:
    CurrentScratchFolder folder_;
    std::mt19937 random_{static_cast<uint32_t>(EnvironmentNumber("DEVORA_KILL_SEED", 20240611))};
    const int trials_ = EnvironmentNumber("DEVORA_KILL_TRIALS", 8);

    // The window of one run that is not killed: enter, leave and done times.
    struct Window {
        long long enter = 0;
        long long leave = 0;
        long long done = 0;
    };

    Window Calibrate(const std::string& mode) {
        DeleteFileA(kLog);
        Window window;
        Child child(mode);
        EXPECT_TRUE(child.Started()) << mode;
        EXPECT_TRUE(child.WaitForEnd(300000)) << mode;
        EXPECT_EQ(child.ExitCode(), 0u) << mode;
        const std::vector<LogEntry> log = ReadLog();
        const LogEntry* enter = Last(log, "enter");
        const LogEntry* leave = Last(log, "leave");
        const LogEntry* done = Last(log, "done");
        EXPECT_TRUE(enter && leave && done) << mode;
        if (enter && leave && done) {
            window = {enter->micros, leave->micros, done->micros};
            printf(
                "kill trials %s, a run not killed: enters the window at %lld us, leaves at "
                "%lld us, ends at %lld us\n",
                mode.c_str(), window.enter, window.leave, window.done);
        }
        return window;
    }

    // Half the kills come at a random moment of the run, half at a random
    // moment of the window, timed from its start (a kill takes effect a
    // little later, and not inside a system call: most of those land at the
    // window's end).
    bool KillDuring(const std::string& mode, const Window& window, bool onlyAimed) {
        DeleteFileA(kLog);
        Child child(mode);
        EXPECT_TRUE(child.Started()) << mode;
        const long long width = std::max(200LL, window.leave - window.enter);
        const bool aimed = onlyAimed || std::uniform_int_distribution<int>(0, 1)(random_) == 0;
        const long long at = std::uniform_int_distribution<long long>(
            0, aimed ? width * 6 / 5 : window.done)(random_);
        if (aimed) {
            child.KillAfterEntering(at);
        } else {
            child.KillAt(at);
        }
        const std::vector<LogEntry> log = ReadLog();
        if (getenv("DEVORA_KILL_DEBUG")) {
            printf("  kill at %lld us %s: last log %s %lld us\n", at,
                   aimed ? "after entering" : "after ready",
                   log.empty() ? "-" : log.back().what.c_str(),
                   log.empty() ? 0 : log.back().micros);
        }
        return Last(log, "enter") && !Last(log, "leave");
    }

    // Until one kill landed inside the window, a few more trials, all aimed:
    // a run whose kills all missed it proves nothing.
    static bool MoreAimed(const Figures& figures, int trials, int trial) {
        return figures.inside == 0 && trial < 4 * trials;
    }

    void RunCompaction(const std::string& mode, int trials, Figures* figures) {
        const std::string before = LargeDataFile();
        WriteFileBytes(kDataFile, before);
        const Window window = Calibrate(mode);
        const std::string after = ReadFileBytes(kDataFile);
        ASSERT_NE(after, before);
        ASSERT_GT(after.size(), 1000000u);
        for (int trial = 0; trial < trials || MoreAimed(*figures, trials, trial); ++trial) {
            WriteFileBytes(kDataFile, before);
            DeleteFileA("Velloran_DataSwap.txt");
            figures->inside += KillDuring(mode, window, trial >= trials);
            ++figures->trials;
            // What the next start does first: a kill between moving the old
            // DataFile away and the new one in leaves both beside the name.
            PutBackLeftoverDataFiles();
            const std::string now = ReadFileBytes(kDataFile);
            if (now == before) {
                ++figures->before;
            } else if (now == after) {
                ++figures->after;
            } else {
                ++figures->broken;
                printf("trial %d: DataFile of %zu bytes is neither (before %zu, after %zu)\n",
                       trial, now == "<missing>" ? 0 : now.size(), before.size(), after.size());
            }
        }
    }
};

TEST_F(KillTrials, CompressAndRepairLeavesTheOldDataFileOrTheNewOne) {
    Figures figures;
    RunCompaction("compact", trials_, &figures);
    Print("compact", figures);
    EXPECT_EQ(figures.broken, 0);
    EXPECT_GT(figures.inside, 0) << "no kill reached the replacement";
}

TEST_F(KillTrials, AppendRuleLeavesOnlyWholeRules) {
    // The DataFile must be the first content plus the first k Rules in full,
    // k the Rules the child finished, or one more when the kill came while it
    // wrote.
    const std::string bases[] = {"C:\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n",
                                 "C:\\A.EXE\r\nHIGH_PRIORITY_CLASS"};
    Figures figures;
    for (int trial = 0; trial < trials_; ++trial) {
        const std::string& base = bases[trial % 2];
        WriteFileBytes(kDataFile, base);
        DeleteFileA(kLog);
        {
            Child child("append");
            ASSERT_TRUE(child.Started());
            child.KillAt(std::uniform_int_distribution<long long>(1000, 150000)(random_));
        }
        ++figures.trials;
        const std::vector<LogEntry> log = ReadLog();
        const LogEntry* enter = Last(log, "enter");
        const LogEntry* leave = Last(log, "leave");
        ASSERT_EQ(Last(log, "failed"), nullptr);
        const long finished = leave ? leave->index + 1 : 0;
        const bool inside = enter && enter->index == finished;
        figures.inside += inside;

        const std::string now = ReadFileBytes(kDataFile);
        std::string expected = base;
        if (base.back() != '\n') {
            expected += "\r\n";
        }
        bool matched = false;
        for (long k = 0; k <= finished + 1 && !matched; ++k) {
            if (k > 0) {
                expected += KillTrialRulePath(k - 1) + "\r\n" + KillTrialRuleClass(k - 1) + "\r\n";
            }
            const std::string& whole = k == 0 ? base : expected;
            if (now == whole && (k == finished || (inside && k == finished + 1))) {
                matched = true;
                k == finished ? ++figures.before : ++figures.after;
            }
        }
        if (!matched) {
            ++figures.broken;
            printf("trial %d: %ld Rules finished, %s, DataFile of %zu bytes matches none\n", trial,
                   finished, inside ? "killed inside" : "killed outside", now.size());
        }
    }
    Print("append", figures);
    EXPECT_EQ(figures.broken, 0);
    EXPECT_GT(figures.inside, 0) << "no kill reached a write";
}

TEST_F(KillTrials, TheRotationAtExitLeavesWholeBackups) {
    // Before: .old O, .old.old OO. After: .old the DataFile D, .old.old O.
    // Between the two steps .old and .old.old may both hold O.
    std::string d(2 << 20, 'd');
    std::string o(2 << 20, 'o');
    const std::string oo = "older\r\n";
    d += "\r\n";
    o += "\r\n";
    WriteFileBytes(kDataFile, d);
    WriteFileBytes(kOld, o);
    WriteFileBytes(kOldOld, oo);
    const Window window = Calibrate("rotate");
    ASSERT_EQ(ReadFileBytes(kOld), d);
    ASSERT_EQ(ReadFileBytes(kOldOld), o);
    Figures figures;
    for (int trial = 0; trial < trials_ || MoreAimed(figures, trials_, trial); ++trial) {
        WriteFileBytes(kOld, o);
        WriteFileBytes(kOldOld, oo);
        figures.inside += KillDuring("rotate", window, trial >= trials_);
        ++figures.trials;
        const std::string old = ReadFileBytes(kOld);
        const std::string oldOld = ReadFileBytes(kOldOld);
        if (old == o && oldOld == oo) {
            ++figures.before;
        } else if (old == d && oldOld == o) {
            ++figures.after;
        } else if (old == o && oldOld == o) {
            ++figures.intermediate;
        } else {
            ++figures.broken;
            printf("trial %d: .old of %zu bytes, .old.old of %zu bytes\n", trial, old.size(),
                   oldOld.size());
        }
        EXPECT_EQ(ReadFileBytes(kDataFile), d);
    }
    Print("rotate", figures);
    EXPECT_EQ(figures.broken, 0);
    EXPECT_GT(figures.inside, 0) << "no kill reached the rotation";
}

TEST_F(KillTrials, TheCopyOfOldTearsTheDataFile) {
    // The control: with CopyFileA over the DataFile, as Compress & Repair
    // did before, kills inside the copy leave it torn or empty. It shows the
    // trials above can see a tear at all.
    const int trials = EnvironmentNumber("DEVORA_KILL_CONTROL_TRIALS", 0);
    if (trials == 0) {
        GTEST_SKIP() << "set DEVORA_KILL_CONTROL_TRIALS to run the control";
    }
    Figures figures;
    RunCompaction("compact-copyfile", trials, &figures);
    Print("compact-copyfile (control)", figures);
    EXPECT_GT(figures.broken, 0);
}

// Another process holding the DataFile open for writing: Compress & Repair
// cannot hold it for its reading and says so, AppendRule writes only where
// the sharing lets it, and the Rules stay whole either way.
TEST(HeldByAnotherProcess, TheDataFileKeepsEveryRule) {
    CurrentScratchFolder folder;
    BoxAnswerer answerer;
    const std::string before = "a\r\nHIGH_PRIORITY_CLASS\r\na\r\nIDLE_PRIORITY_CLASS\r\n";
    const std::string rule = "C:\\B.EXE\r\nNULL\r\n";
    const std::string kCannotRead =
        FormattedText(kCannotOpenDataFileFormat, "Velloran_DEVORA.dta.txt", "reading");
    const struct {
        const char* share;  // as the holder opens the DataFile
        std::vector<std::string> compactionBoxes;
        bool appended;
    } cases[] = {
        {"0", {kCannotRead}, false},
        {"1", {kCannotRead}, false},  // FILE_SHARE_READ
        {"3", {kCannotRead}, true},   // and FILE_SHARE_WRITE
    };
    for (const auto& c : cases) {
        WriteFileBytes(kDataFile, before);
        DeleteFileA(kLog);
        std::vector<std::string> compactionBoxes;
        std::vector<std::string> appendBoxes;
        {
            Child holder("hold", c.share);
            ASSERT_TRUE(holder.Started()) << c.share;
            for (int wait = 0; wait < 500 && !Last(ReadLog(), "held"); ++wait) {
                Sleep(10);
            }
            ASSERT_NE(Last(ReadLog(), "held"), nullptr) << c.share;
            answerer.Clear();
            CompressAndRepairDataFile(nullptr, false);
            for (const SeenBox& box : answerer.Seen()) {
                compactionBoxes.push_back(box.text);
            }
            answerer.Clear();
            char path[] = "C:\\B.EXE";
            char className[] = "NULL";
            AppendRule(nullptr, path, className);
            for (const SeenBox& box : answerer.Seen()) {
                appendBoxes.push_back(box.text);
            }
        }
        // Read once the holder is gone: without sharing nothing else can.
        EXPECT_EQ(compactionBoxes, c.compactionBoxes) << "share " << c.share;
        EXPECT_EQ(appendBoxes, c.appended ? std::vector<std::string>{}
                                          : std::vector<std::string>{kAppendFailedText})
            << "share " << c.share;
        EXPECT_EQ(ReadFileBytes(kDataFile), c.appended ? before + rule : before)
            << "share " << c.share;
        EXPECT_FALSE(FileExists(std::string(kDataFile) + ".new")) << "share " << c.share;
    }
}

}  // namespace

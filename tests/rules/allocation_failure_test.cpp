// Allocation failure inside the passes, made real: in this executable
// operator new fails from a chosen allocation on (support/failing_allocation).
// Each pass runs once for every allocation it makes, failing from that one
// on: it must return normally, change nothing, say nothing and leave no
// process handle or file open. The failure is std::bad_alloc, or
// std::length_error (what std::string throws for a size past its limit),
// which no bad_alloc guard stops. A DataFile larger than a string can hold
// is met through a limit on the size of one allocation.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "rules/compaction.h"
#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/enforcement_pass.h"
#include "rules/new_process_watch.h"
#include "rules/process_table.h"
#include "rules/rule_appender.h"
#include "base/user_texts.h"
#include "rules_testkit.h"
#include "support/current_folder.h"
#include "support/failing_allocation.h"
#include "support/formatted_text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

const char kOwn[] = "C:\\Tools\\Velloran_DEVORA.exe";

// Rules that change classes, one that names no class (a notice), duplicates
// and a NULL Rule (work for compaction).
const char kDataFile[] =
    "C:\\Games\\game.exe\r\nIDLE_PRIORITY_CLASS\r\n"
    "C:\\Tools\\editor.exe\r\nFAST\r\n"
    "c:\\games\\GAME.EXE\r\nHIGH_PRIORITY_CLASS\r\n"
    "C:\\Tools\\viewer.exe\r\nNULL\r\n"
    "C:\\Tools\\viewer.exe\r\nABOVE_NORMAL_PRIORITY_CLASS\r\n";

// Whether a run left files open that were closed before it: natively by the
// count of the process's file descriptors; under Windows (whose handle count
// Wine does not keep) by opening each named file sharing nothing, which
// fails while any handle to it is open.
class OpenFileCheck {
public:
    explicit OpenFileCheck(std::vector<std::string> files)
        : files_(std::move(files)), before_(Descriptors()) {}

    bool AllClosed() const {
#ifdef _WIN32
        for (const std::string& name : files_) {
            HANDLE file = CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (file == INVALID_HANDLE_VALUE) {
                if (GetLastError() == ERROR_SHARING_VIOLATION) {
                    return false;
                }
                continue;
            }
            CloseHandle(file);
        }
        return true;
#else
        return Descriptors() == before_;
#endif
    }

private:
    static long Descriptors() {
#ifdef _WIN32
        return 0;
#else
        long count = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
            (void)entry;
            ++count;
        }
        return count;
#endif
    }

    std::vector<std::string> files_;
    long before_;
};

const char* NameOf(AllocationFailure failure) {
    return failure == AllocationFailure::OutOfMemory ? "bad_alloc" : "length_error";
}

// One run with allocations failing from the `allowed`-th on.
struct FailedRun {
    bool failed;   // an allocation did fail
    bool escaped;  // an exception came out of the call
};

FailedRun RunFailingFrom(size_t allowed, AllocationFailure failure,
                         const std::function<void()>& call) {
    FailedRun run = {false, false};
    FailingAllocations failing(allowed, failure);
    try {
        call();
    } catch (...) {
        run.escaped = true;
    }
    run.failed = failing.Failed();
    return run;
}

const std::string kCannotRead =
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DEVORA.dta.txt", "reading");

// Records without allocating, so that only the run's own allocations count;
// replaces by copying with the C library (enough where nothing is killed).
class CountingHost : public CompactionHost {
public:
    void ShowMessage(const char* text, MessageIcon) override {
        ++messages;
        snprintf(last, sizeof(last), "%s", text);
    }
    // The copy a repair keeps is no replacement: counted apart.
    bool KeepCopy(const char* file, const char* copy) override {
        ++keptCopies;
        return Copy(file, copy);
    }
    bool ReplaceWith(const char* source, const char* target) override {
        ++copies;
        return Copy(source, target);
    }
    int messages = 0;
    int copies = 0;
    int keptCopies = 0;
    char last[600] = "";

private:
    static bool Copy(const char* source, const char* target) {
        FILE* in = fopen(source, "rb");
        FILE* out = in ? fopen(target, "wb") : nullptr;
        char buffer[4096];
        size_t read = 0;
        while (out && (read = fread(buffer, 1, sizeof(buffer), in)) > 0) {
            fwrite(buffer, 1, read, out);
        }
        bool copied = in && out;
        if (out) {
            copied = fclose(out) == 0 && copied;
        }
        if (in) {
            fclose(in);
        }
        return copied;
    }
};

class AllocationFailureTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"allocation"};
    CurrentFolder inFolder_{folder_.Path()};
    CompactionFiles files_{"Velloran_DEVORA.dta.txt", "Velloran_DataSwap.txt"};

    void SetUp() override { ASSERT_TRUE(WriteFileBytes(files_.dataFile, kDataFile)); }

    // A fresh table each run: the games and editor processes, the program
    // itself and an idle one. Events are reserved so recording them takes no
    // allocation inside a run.
    static FakeProcessAccess Table() {
        FakeProcessAccess system;
        system.ownPath = kOwn;
        system.processes = {{4, "C:\\Games\\game.exe", kNormal},
                            {8, "C:\\Tools\\editor.exe", kHigh},
                            {12, kOwn, kNormal},
                            {16, "C:\\Tools\\idle.exe", kIdle},
                            {20, "C:\\Tools\\viewer.exe", kNormal}};
        system.events.reserve(64);
        return system;
    }
};

TEST_F(AllocationFailureTest, PassesEndWithoutChangesOrMessages) {
    struct Pass {
        const char* name;
        std::function<void(FakeProcessAccess&)> run;
    };
    // The refresh cycle's pass works on a table and a reading made before it.
    DataFileLines lines;
    ASSERT_TRUE(lines.Read(files_.dataFile));
    const Pass passes[] = {
        {"enforcement on its own",
         [&](FakeProcessAccess& system) {
             ApplyRequestedPrioritiesFromDataFile(system, system, files_.dataFile);
         }},
        {"enforcement on a refresh's table",
         [&](FakeProcessAccess& system) {
             ProcessTable table(system, nullptr);
             {
                 // Taken with memory: only the pass runs short.
                 const AllocationsAllowed taking;
                 table.Take();
             }
             ApplyRequestedPrioritiesToTable(table, lines, system);
         }},
        {"emergency", [](FakeProcessAccess& system) { EmergencyLowerAllThrough(system); }},
    };
    for (const Pass& pass : passes) {
        FakeProcessAccess counted = Table();
        const size_t allocations = CountAllocations([&] { pass.run(counted); });
        ASSERT_GT(allocations, 0u) << pass.name;
        ASSERT_FALSE(counted.events.empty()) << pass.name << " changes something when it can";
        const OpenFileCheck files({files_.dataFile});
        for (const FailingRun& each : EveryFailingRun(allocations)) {
            const AllocationFailure failure = each.failure;
            const size_t allowed = each.allowed;
            FakeProcessAccess system = Table();
            const FailedRun run = RunFailingFrom(allowed, failure, [&] { pass.run(system); });
            const std::string at = std::string(pass.name) + ", " + NameOf(failure) +
                                   " from allocation " + std::to_string(allowed + 1) + " of " +
                                   std::to_string(allocations);
            EXPECT_TRUE(run.failed) << at;
            EXPECT_FALSE(run.escaped) << at;
            EXPECT_TRUE(system.events.empty()) << at << ": no class change, no notice";
            EXPECT_EQ(system.openHandles, 0) << at;
            EXPECT_TRUE(files.AllClosed()) << at << ": the DataFile is closed";
        }
    }
}

TEST_F(AllocationFailureTest, CompactionLeavesTheDataFileAndSaysNothing) {
    for (bool quiet : {false, true}) {
        CountingHost counted;
        const size_t allocations =
            CountAllocations([&] { CompactDataFile(counted, files_, quiet); });
        ASSERT_GT(allocations, 0u);
        ASSERT_NE(ReadFileBytes(files_.dataFile), kDataFile) << "compaction changes this file";
        ASSERT_GT(counted.messages, 0) << "and reports, quiet or not (an invalid Rule is dropped)";
        const OpenFileCheck files({files_.dataFile, files_.dataSwap});
        for (const FailingRun& each : EveryFailingRun(allocations)) {
            const AllocationFailure failure = each.failure;
            const size_t allowed = each.allowed;
            ASSERT_TRUE(WriteFileBytes(files_.dataFile, kDataFile));
            CountingHost host;
            const FailedRun run =
                RunFailingFrom(allowed, failure, [&] { CompactDataFile(host, files_, quiet); });
            const std::string at = std::string(quiet ? "quiet, " : "loud, ") + NameOf(failure) +
                                   " from allocation " + std::to_string(allowed + 1) + " of " +
                                   std::to_string(allocations);
            EXPECT_TRUE(run.failed) << at;
            EXPECT_FALSE(run.escaped) << at;
            EXPECT_EQ(ReadFileBytes(files_.dataFile), kDataFile) << at;
            EXPECT_EQ(host.copies, 0) << at;
            if (failure == AllocationFailure::TooLong && host.messages == 1) {
                // Thrown while the DataFile was read: a file too large to read.
                EXPECT_STREQ(host.last, kCannotRead.c_str()) << at;
                EXPECT_FALSE(quiet) << at;
            } else {
                EXPECT_EQ(host.messages, 0) << at;
            }
            EXPECT_TRUE(files.AllClosed()) << at << ": DataFile and DataSwap closed";
        }
        ASSERT_TRUE(WriteFileBytes(files_.dataFile, kDataFile));
    }
}

// What a refresh reads before its passes: the failure may come through to the
// refresh, which ends it there, but nothing is left open behind it.
TEST_F(AllocationFailureTest, WhatARefreshReadsLeavesNothingOpen) {
    struct Reader {
        const char* name;
        std::function<void(FakeProcessAccess&)> read;
    };
    const Reader readers[] = {
        {"reading of the DataFile",
         [&](FakeProcessAccess&) {
             DataFileLines lines;
             lines.Read(files_.dataFile);
         }},
        {"process table",
         [](FakeProcessAccess& system) {
             ProcessPathCache cache;
             ProcessTable table(system, &cache);
             table.Take();
         }},
        {"tick between refreshes",
         [&](FakeProcessAccess& system) {
             NewProcessWatch watch;
             watch.Baseline({{4, 0}});
             RulePathIndex rules;
             rules.Update(files_.dataFile, FileStamp{1, 1});
             watch.NewProgramNamed(system, rules);
         }},
        {"tick between refreshes, creation times asked one by one",
         [&](FakeProcessAccess& system) {
             system.startsInOneLook = false;
             NewProcessWatch watch;
             watch.Baseline({{4, 0}});
             RulePathIndex rules;
             rules.Update(files_.dataFile, FileStamp{1, 1});
             watch.NewProgramNamed(system, rules);
         }},
    };
    for (const Reader& reader : readers) {
        FakeProcessAccess counted = Table();
        const size_t allocations = CountAllocations([&] { reader.read(counted); });
        ASSERT_GT(allocations, 0u) << reader.name;
        const OpenFileCheck files({files_.dataFile});
        for (const FailingRun& each : EveryFailingRun(allocations)) {
            const AllocationFailure failure = each.failure;
            const size_t allowed = each.allowed;
            FakeProcessAccess system = Table();
            const FailedRun run = RunFailingFrom(allowed, failure, [&] { reader.read(system); });
            const std::string at = std::string(reader.name) + ", " + NameOf(failure) +
                                   " from allocation " + std::to_string(allowed + 1);
            EXPECT_TRUE(run.failed) << at;
            EXPECT_EQ(system.openHandles, 0) << at;
            EXPECT_TRUE(files.AllClosed()) << at;
        }
    }
}

// The tick runs every second at realtime priority: once its lists have grown
// to the size of the process table, a tick that finds nothing new asks the
// heap for nothing.
TEST_F(AllocationFailureTest, AnIdleTickAllocatesNothing) {
    FakeProcessAccess system = Table();
    NewProcessWatch watch;
    watch.Baseline({{4, 0}});
    RulePathIndex rules;
    rules.Update(files_.dataFile, FileStamp{1, 1});
    // The first tick finds the others new; the second grows the other list.
    watch.NewProgramNamed(system, rules);
    watch.NewProgramNamed(system, rules);
    size_t allocations = 0;
    for (int tick = 0; tick < 3; ++tick) {
        allocations +=
            CountAllocations([&] { EXPECT_FALSE(watch.NewProgramNamed(system, rules)); });
    }
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(system.opens, 4u) << "only the first tick opened the processes new to it";
}

// AppendRule runs inside the Set Priority dialog: nothing may come out of it.
// Short of memory the Rule is not written, the file stays as it was, and the
// caller is told the write failed.
TEST_F(AllocationFailureTest, AppendingARuleShortOfMemoryWritesNothingAndSaysSo) {
    auto append = [&] {
        char path[] = "C:\\Tools\\new.exe";
        char className[] = "HIGH_PRIORITY_CLASS";
        return AppendRuleToFile(files_.dataFile, path, className);
    };
    const size_t allocations =
        CountAllocations([&] { ASSERT_EQ(append(), AppendResult::Written); });
    ASSERT_GT(allocations, 0u);
    // A Ctrl-Z at the end, which a written Rule would replace.
    const std::string before = std::string(kDataFile) + "\x1A";
    for (const FailingRun& each : EveryFailingRun(allocations)) {
        const AllocationFailure failure = each.failure;
        const size_t allowed = each.allowed;
        ASSERT_TRUE(WriteFileBytes(files_.dataFile, before));
        AppendResult result = AppendResult::Written;
        const FailedRun run = RunFailingFrom(allowed, failure, [&] { result = append(); });
        const std::string at =
            std::string(NameOf(failure)) + " from allocation " + std::to_string(allowed + 1);
        EXPECT_TRUE(run.failed) << at;
        EXPECT_FALSE(run.escaped) << at;
        EXPECT_EQ(result, AppendResult::WriteFailed) << at;
        EXPECT_EQ(ReadFileBytes(files_.dataFile), before) << at;
    }
}

// A DataFile larger than a string can hold: about 1 GiB in the x86 build,
// where std::string throws std::length_error. Here the limit is made small
// and the file a little larger. It is treated as a DataFile that cannot be
// read: enforcement changes nothing, Compress & Repair leaves it and a loud
// run says it cannot read it, the watch keeps no reading of it, and a Rule is
// still appended to it.
class TooLargeDataFileTest : public AllocationFailureTest {
protected:
    static constexpr size_t kLimit = 256 * 1024;

    void SetUp() override {
        std::string content = kDataFile;
        for (int i = 0; content.size() <= kLimit + 4096; ++i) {
            content += "C:\\Other\\program" + std::to_string(i) + ".exe\r\nNULL\r\n";
        }
        content_ = content;
        ASSERT_TRUE(WriteFileBytes(files_.dataFile, content_));
    }

    std::string content_;
};

TEST_F(TooLargeDataFileTest, IsTreatedAsADataFileThatCannotBeRead) {
    FakeProcessAccess system = Table();
    {
        AllocationSizeLimit limit(kLimit);
        DataFileLines lines;
        EXPECT_FALSE(lines.Read(files_.dataFile));
        EXPECT_EQ(lines.Count(), 0u);
        ApplyRequestedPrioritiesFromDataFile(system, system, files_.dataFile);
        EXPECT_GT(limit.Refused(), 0u);
    }
    EXPECT_TRUE(system.events.empty()) << "no class change, no notice";
    EXPECT_EQ(system.openHandles, 0);

    for (bool quiet : {false, true}) {
        CountingHost host;
        {
            AllocationSizeLimit limit(kLimit);
            CompactDataFile(host, files_, quiet);
        }
        EXPECT_EQ(ReadFileBytes(files_.dataFile), content_) << quiet;
        EXPECT_EQ(host.copies, 0) << quiet;
        EXPECT_EQ(host.messages, quiet ? 0 : 1) << quiet;
        if (!quiet) {
            EXPECT_STREQ(host.last, kCannotRead.c_str());
        }
    }
    // The same file compacts once it can be read.
    CountingHost host;
    CompactDataFile(host, files_, true);
    EXPECT_EQ(host.copies, 1);

    ASSERT_TRUE(WriteFileBytes(files_.dataFile, content_));
    char path[] = "C:\\Tools\\new.exe";
    char className[] = "HIGH_PRIORITY_CLASS";
    {
        AllocationSizeLimit limit(kLimit);
        EXPECT_EQ(AppendRuleToFile(files_.dataFile, path, className), AppendResult::Written);
    }
    EXPECT_EQ(ReadFileBytes(files_.dataFile),
              content_ + "C:\\Tools\\new.exe\r\nHIGH_PRIORITY_CLASS\r\n");
}

TEST_F(TooLargeDataFileTest, TheWatchKeepsNoReadingOfIt) {
    FakeProcessAccess system = Table();
    system.processes.resize(1);
    NewProcessWatch watch;
    watch.Baseline({{4, 0}});
    RulePathIndex rules;
    const FileStamp stamp{static_cast<int64_t>(content_.size()), 1};
    system.processes.push_back({40, "C:\\Tools\\viewer.exe", kNormal});
    {
        AllocationSizeLimit limit(kLimit);
        EXPECT_FALSE(rules.Update(files_.dataFile, stamp));
        EXPECT_FALSE(watch.NewProgramNamed(system, rules));
    }
    EXPECT_TRUE(rules.Update(files_.dataFile, stamp)) << "read again under the same stamp";
    EXPECT_TRUE(rules.MayBeNamed("C:\\Tools\\viewer.exe"));
}

}  // namespace

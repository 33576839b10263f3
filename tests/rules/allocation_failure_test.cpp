// Allocation failure inside the passes, made real: in this executable
// operator new fails from a chosen allocation on (support/failing_allocation).
// Each pass runs once for every allocation it makes, failing from that one
// on: it must return normally, change nothing, say nothing and leave no
// process handle or file open.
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
#include "rules/process_table.h"
#include "rules_testkit.h"
#include "support/current_folder.h"
#include "support/failing_allocation.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr uint32_t kNormal = 0x20;
constexpr uint32_t kIdle = 0x40;
constexpr uint32_t kHigh = 0x80;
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

// One run with allocations failing from the `allowed`-th on.
struct FailedRun {
    bool failed;   // an allocation did fail
    bool escaped;  // std::bad_alloc came out of the call
};

FailedRun RunFailingFrom(size_t allowed, const std::function<void()>& call) {
    FailedRun run = {false, false};
    FailingAllocations failing(allowed);
    try {
        call();
    } catch (const std::bad_alloc&) {
        run.escaped = true;
    }
    run.failed = failing.Failed();
    return run;
}

// Records without allocating, so that only the run's own allocations count;
// replaces by copying with the C library (enough where nothing is killed).
class CountingHost : public CompactionHost {
public:
    void ShowMessage(const char*, MessageIcon) override { ++messages; }
    bool KeepCopy(const char* file, const char* copy) override { return ReplaceWith(file, copy); }
    bool ReplaceWith(const char* source, const char* target) override {
        ++copies;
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
    int messages = 0;
    int copies = 0;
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
             ApplyRequestedPrioritiesThrough(system, system, files_.dataFile);
         }},
        {"enforcement on a refresh's table",
         [&](FakeProcessAccess& system) {
             ProcessTable table(system, nullptr);
             {
                 // Taken with memory: only the pass runs short.
                 const AllocationsAllowed taking;
                 table.Take();
             }
             ApplyRequestedPrioritiesTo(table, lines, system);
         }},
        {"emergency", [](FakeProcessAccess& system) { EmergencyLowerAllThrough(system); }},
    };
    for (const Pass& pass : passes) {
        FakeProcessAccess counted = Table();
        const size_t allocations = CountAllocations([&] { pass.run(counted); });
        ASSERT_GT(allocations, 0u) << pass.name;
        ASSERT_FALSE(counted.events.empty()) << pass.name << " changes something when it can";
        const OpenFileCheck files({files_.dataFile});
        for (size_t allowed = 0; allowed < allocations; ++allowed) {
            FakeProcessAccess system = Table();
            const FailedRun run = RunFailingFrom(allowed, [&] { pass.run(system); });
            const std::string at = std::string(pass.name) + ", failing from allocation " +
                                   std::to_string(allowed + 1) + " of " +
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
        for (size_t allowed = 0; allowed < allocations; ++allowed) {
            ASSERT_TRUE(WriteFileBytes(files_.dataFile, kDataFile));
            CountingHost host;
            const FailedRun run =
                RunFailingFrom(allowed, [&] { CompactDataFile(host, files_, quiet); });
            const std::string at = std::string(quiet ? "quiet" : "loud") +
                                   ", failing from allocation " + std::to_string(allowed + 1) +
                                   " of " + std::to_string(allocations);
            EXPECT_TRUE(run.failed) << at;
            EXPECT_FALSE(run.escaped) << at;
            EXPECT_EQ(ReadFileBytes(files_.dataFile), kDataFile) << at;
            EXPECT_EQ(host.copies, 0) << at;
            EXPECT_EQ(host.messages, 0) << at;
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
    };
    for (const Reader& reader : readers) {
        FakeProcessAccess counted = Table();
        const size_t allocations = CountAllocations([&] { reader.read(counted); });
        ASSERT_GT(allocations, 0u) << reader.name;
        const OpenFileCheck files({files_.dataFile});
        for (size_t allowed = 0; allowed < allocations; ++allowed) {
            FakeProcessAccess system = Table();
            const FailedRun run = RunFailingFrom(allowed, [&] { reader.read(system); });
            const std::string at = std::string(reader.name) + ", failing from allocation " +
                                   std::to_string(allowed + 1);
            EXPECT_TRUE(run.failed) << at;
            EXPECT_EQ(system.openHandles, 0) << at;
            EXPECT_TRUE(files.AllClosed()) << at;
        }
    }
}

}  // namespace

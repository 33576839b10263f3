// Refreshes with allocations failing: in this executable operator new fails
// from a chosen allocation on (support/failing_allocation), with
// std::bad_alloc or with std::length_error (what std::string throws past its
// limit, which no bad_alloc guard stops). Each refresh runs once for every
// allocation it makes, failing from that one on: it returns normally, says
// nothing, and a list it was filling is left empty. A DataFile larger than a
// string can hold is met through a limit on the size of one allocation, and
// for real in the x86 build.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "base/user_texts.h"
#include "res/resource.h"
#include "support/failing_allocation.h"
#include "support/formatted_text.h"
#include "ui/main_dialog.h"
#include "ui/main_window_fixture.h"
#include "ui/process_list.h"
#include "ui/refresh_cycle.h"

namespace {

using RefreshAllocationTest = MainWindowTest;

TEST_F(RefreshAllocationTest, ARefreshShortOfMemoryEndsQuietlyWithAnEmptyList) {
    HelperProcess& helper = StartHelper("listed.exe");
    const std::string rule = helper.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n";
    WriteDataFile(rule);
    CreateMainWindow();
    HWND list = List();
    const std::string newRule = HelperPath("new.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n";
    std::unique_ptr<HelperProcess> started;

    struct Refresh {
        const char* name;
        std::function<void(size_t run)> prepare;
        std::function<void()> refresh;
        bool fillsList;
    };
    const Refresh refreshes[] = {
        {"list refresh", [](size_t) {}, [&] { RefreshProcessList(main_); }, true},
        {"refresh cycle",
         // No quiet compaction: its draw would make the runs differ.
         [](size_t) { RefreshCycleCounters().cyclesSinceCompaction = 0; },
         [&] { RefreshCycleLeavingTimerStopped(main_); }, true},
        {"tick between cycles",
         // A tick that finds nothing new allocates nothing. So each run has a
         // program of its own that started since the last tick, named by a
         // Rule: the tick reads its path, the changed DataFile again, and runs
         // the pass. The tick before it takes stock, should a failed cycle
         // have left none. The countdown stays above zero.
         [&](size_t run) {
             started.reset();
             WriteDataFile(rule + newRule + std::string(run % 2, '\n'));
             RefreshCountdown() = 30;
             OnRefreshTimerTick(main_);
             started.reset(new HelperProcess(HelperPath("new.exe")));
         },
         [&] { OnRefreshTimerTick(main_); }, false},
    };
    for (const Refresh& r : refreshes) {
        for (AllocationFailure failure :
             {AllocationFailure::OutOfMemory, AllocationFailure::TooLong}) {
            r.prepare(0);
            const size_t allocations = CountAllocations(r.refresh);
            ASSERT_GT(allocations, 0u) << r.name;
            size_t failedRuns = 0;
            for (size_t allowed = 0; allowed < allocations; ++allowed) {
                r.prepare(allowed + 1);
                bool failed = false;
                bool escaped = false;
                {
                    FailingAllocations failing(allowed, failure);
                    try {
                        r.refresh();
                    } catch (...) {
                        escaped = true;
                    }
                    failed = failing.Failed();
                }
                const std::string at =
                    std::string(r.name) +
                    (failure == AllocationFailure::TooLong ? ", length_error" : ", bad_alloc") +
                    " from allocation " + std::to_string(allowed + 1) + " of " +
                    std::to_string(allocations);
                EXPECT_FALSE(escaped) << at;
                // Other processes may come or go between refreshes, and with them
                // allocations: a refresh that needed fewer did not fail.
                failedRuns += failed ? 1 : 0;
                if (r.fillsList && failed) {
                    EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0) << at;
                } else if (r.fillsList) {
                    EXPECT_EQ(RowsFor(helper.ReportedPath()).size(), 1u) << at;
                }
            }
            EXPECT_GT(failedRuns, allocations / 2) << r.name;
        }
    }
    EXPECT_TRUE(answerer_->Seen().empty()) << answerer_->Seen()[0].text;

    // With memory again, the next cycle enforces and fills the list.
    helper.SetPriority(NORMAL_PRIORITY_CLASS);
    RefreshCycleLeavingTimerStopped(main_);
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "HIGH_PRIORITY_CLASS");
    EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
}

// The first fill of the list and the first enforcement pass run inside
// WM_INITDIALOG: whatever they meet, the main window comes up, says nothing
// and the program can go on to its tray icon and timer.
TEST_F(RefreshAllocationTest, TheMainWindowComesUpWhateverItsFirstFillAndPassMeet) {
    HelperProcess& helper = StartHelper("listed.exe");
    WriteDataFile(helper.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n");
    HWND window = nullptr;
    const size_t allocations = CountAllocations([&] { window = ::CreateMainWindow(); });
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    ASSERT_GT(allocations, 0u);
    for (const FailingRun& each : EveryFailingRun(allocations)) {
        const AllocationFailure failure = each.failure;
        const size_t allowed = each.allowed;
        helper.SetPriority(NORMAL_PRIORITY_CLASS);
        window = nullptr;
        bool escaped = false;
        {
            FailingAllocations failing(allowed, failure);
            try {
                window = ::CreateMainWindow();
            } catch (...) {
                escaped = true;
            }
        }
        const std::string at =
            std::string(failure == AllocationFailure::TooLong ? "length_error" : "bad_alloc") +
            " from allocation " + std::to_string(allowed + 1) + " of " +
            std::to_string(allocations);
        EXPECT_FALSE(escaped) << at;
        EXPECT_NE(window, nullptr) << at;
        if (window) {
            EXPECT_FALSE(IsWindowVisible(window)) << at;
            DestroyWindow(window);
        }
    }
    EXPECT_TRUE(answerer_->Seen().empty()) << answerer_->Seen()[0].text;
}

// A DataFile larger than a string can hold (about 1 GiB in the x86 build):
// here the limit is made small and the file a little larger. It is one that
// cannot be read: no class changes, the list shows every process without a
// requested class, a new program waits, and Compress & Repair says it cannot
// read the file and leaves it.
TEST_F(RefreshAllocationTest, ADataFileTooLargeToReadIsOneThatCannotBeRead) {
    constexpr size_t kLimit = 256 * 1024;
    HelperProcess& ruled = StartHelper("ruled.exe");
    std::string content = ruled.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n" +
                          HelperPath("late.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n";
    for (int i = 0; content.size() <= kLimit + 4096; ++i) {
        content += "C:\\Other\\program" + std::to_string(i) + ".exe\r\nNULL\r\n";
    }
    WriteDataFile(content);
    std::unique_ptr<AllocationSizeLimit> limit(new AllocationSizeLimit(kLimit));

    CreateMainWindow();
    EXPECT_EQ(ruled.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    auto rows = RowsFor(ruled.ReportedPath());
    ASSERT_EQ(rows.size(), 1u) << "the processes are listed";
    EXPECT_EQ(rows[0].requested, "");

    RefreshCycleCounters().cyclesSinceCompaction = 0;
    RefreshCycleLeavingTimerStopped(main_);
    EXPECT_EQ(ruled.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    rows = RowsFor(ruled.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "");

    HelperProcess& late = StartHelper("late.exe");
    OnRefreshTimerTick(main_);
    EXPECT_EQ(late.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

    answerer_->Press(IDOK);
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_COMPRESS_REPAIR, 0), 0);
    EXPECT_BOXES(answerer_->Seen(),
                 {{FormattedText(kCannotOpenDataFileFormat, "Velloran_DEVORA.dta.txt", "reading"),
                   BoxIcon::Warning, main_}});
    EXPECT_GT(limit->Refused(), 0u);
    limit.reset();
    EXPECT_EQ(DataFile(), content);

    // Readable again: the same file is enforced.
    RefreshCycleLeavingTimerStopped(main_);
    EXPECT_EQ(ruled.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(late.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
}

// The same for real: the x86 build's std::string holds less than 1 GiB and
// throws std::length_error for a DataFile that size (a sparse file here).
// The 64-bit builds would read such a file.
TEST_F(RefreshAllocationTest, InTheX86BuildADataFileOf1GiBIsOneThatCannotBeRead) {
    if (sizeof(void*) != 4) {
        GTEST_SKIP() << "a 64-bit string holds 1 GiB";
    }
    HelperProcess& ruled = StartHelper("ruled.exe");
    WriteDataFile(ruled.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n");
    HANDLE file = CreateFileA(kDataFile, GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size;
    size.QuadPart = (int64_t{1} << 30) + 4096;
    EXPECT_TRUE(SetFilePointerEx(file, size, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(file));
    CloseHandle(file);

    CreateMainWindow();
    EXPECT_EQ(ruled.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    const auto rows = RowsFor(ruled.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "");
    RefreshCycleCounters().cyclesSinceCompaction = 0;
    RefreshCycleLeavingTimerStopped(main_);
    EXPECT_EQ(ruled.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_TRUE(answerer_->Seen().empty());
}

}  // namespace

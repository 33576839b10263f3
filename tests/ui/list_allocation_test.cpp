// Refreshes with allocations failing: in this executable operator new fails
// from a chosen allocation on (support/failing_allocation). Each refresh runs
// once for every allocation it makes, failing from that one on: it returns
// normally, says nothing, and a list it was filling is left empty.
#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <string>

#include "support/failing_allocation.h"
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
         [&] { RefreshCycle(main_, true, false); }, true},
        {"tick between cycles",
         // A changed DataFile is read again; the countdown stays above zero.
         [&](size_t run) {
             WriteDataFile(rule + std::string(run % 2, '\n'));
             RefreshCycleCounters().countdown = 30;
         },
         [&] { OnRefreshTimerTick(main_); }, false},
    };
    for (const Refresh& r : refreshes) {
        r.prepare(0);
        const size_t allocations = CountAllocations(r.refresh);
        ASSERT_GT(allocations, 0u) << r.name;
        size_t failedRuns = 0;
        for (size_t allowed = 0; allowed < allocations; ++allowed) {
            r.prepare(allowed + 1);
            bool failed = false;
            bool escaped = false;
            {
                FailingAllocations failing(allowed);
                try {
                    r.refresh();
                } catch (const std::bad_alloc&) {
                    escaped = true;
                }
                failed = failing.Failed();
            }
            const std::string at = std::string(r.name) + ", failing from allocation " +
                                   std::to_string(allowed + 1) + " of " +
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
    EXPECT_TRUE(answerer_->Seen().empty()) << answerer_->Seen()[0].text;

    // With memory again, the next cycle enforces and fills the list.
    helper.SetPriority(NORMAL_PRIORITY_CLASS);
    RefreshCycle(main_, true, false);
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "HIGH_PRIORITY_CLASS");
    EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
}

}  // namespace

// The process list's refresh with allocations failing: in this executable
// operator new fails from a chosen allocation on (support/failing_allocation).
// A refresh runs once for every allocation it makes, failing from that one on.
#include <gtest/gtest.h>

#include <new>

#include "support/failing_allocation.h"
#include "ui/main_window_fixture.h"
#include "ui/process_list.h"

namespace {

using ListAllocationTest = MainWindowTest;

TEST_F(ListAllocationTest, ARefreshShortOfMemoryLeavesTheListEmptyAndSaysNothing) {
    HelperProcess& helper = StartHelper("listed.exe");
    WriteDataFile(helper.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    HWND list = List();
    const size_t allocations = CountAllocations([&] { RefreshProcessList(main_); });
    ASSERT_EQ(RowsFor(helper.ReportedPath()).size(), 1u);

    size_t failedRuns = 0;
    for (size_t allowed = 0; allowed < allocations; ++allowed) {
        bool failed = false;
        bool escaped = false;
        {
            FailingAllocations failing(allowed);
            try {
                RefreshProcessList(main_);
            } catch (const std::bad_alloc&) {
                escaped = true;
            }
            failed = failing.Failed();
        }
        const std::string at = "failing from allocation " + std::to_string(allowed + 1) + " of " +
                               std::to_string(allocations);
        EXPECT_FALSE(escaped) << at;
        // Other processes may come or go between refreshes, and with them
        // allocations: a refresh that needed fewer did not fail.
        if (failed) {
            ++failedRuns;
            EXPECT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 0) << at;
        } else {
            EXPECT_EQ(RowsFor(helper.ReportedPath()).size(), 1u) << at;
        }
    }
    EXPECT_GT(failedRuns, allocations / 2);
    EXPECT_TRUE(answerer_->Seen().empty()) << answerer_->Seen()[0].text;

    // With memory again, the next refresh fills the list.
    RefreshProcessList(main_);
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "HIGH_PRIORITY_CLASS");
}

}  // namespace

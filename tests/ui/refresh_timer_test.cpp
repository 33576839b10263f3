// The refresh countdown on WM_TIMER and the refresh cycle it runs.
#include <gtest/gtest.h>

#include <cstdlib>

#include "base/user_texts.h"
#include "win/shared_resources.h"
#include "res/resource.h"
#include "ui/main_window_fixture.h"
#include "ui/refresh_cycle.h"

namespace {

using RefreshTimerTest = MainWindowTest;

void Tick(HWND window, int times) {
    for (int i = 0; i < times; ++i) {
        SendMessageA(window, WM_TIMER, kRefreshTimerId, 0);
    }
}

TEST_F(RefreshTimerTest, HiddenWindowRunsACycleOnTheFirstTickThenEvery61Ticks) {
    CreateMainWindow();
    ASSERT_EQ(RefreshCountdown(), 0);
    ASSERT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u);
    // A program that starts after the window: only a cycle enforces its Rule
    // and lists it.
    HelperProcess& late = StartHelper("late.exe");
    WriteDataFile(late.ReportedPath() + "\r\nIDLE_PRIORITY_CLASS\r\n");
    ASSERT_TRUE(RowsFor(late.ReportedPath()).empty());

    Tick(main_, 1);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "a cycle on the first tick";
    EXPECT_EQ(RefreshCountdown(), 60);
    EXPECT_EQ(late.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    const auto rows = RowsFor(late.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "IDLE_PRIORITY_CLASS");
    EXPECT_TRUE(TimerWasRunning()) << "the cycle restarts the timer";

    late.SetPriority(NORMAL_PRIORITY_CLASS);
    Tick(main_, 60);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "no cycle within 60 ticks";
    EXPECT_EQ(RefreshCountdown(), 0);
    EXPECT_EQ(late.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

    Tick(main_, 1);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 2u) << "a cycle on the 61st tick";
    EXPECT_EQ(RefreshCountdown(), 60);
    EXPECT_EQ(late.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    EXPECT_TRUE(answerer_->Seen().empty());
}

TEST_F(RefreshTimerTest, VisibleOrMinimisedWindowHoldsTheCountdown) {
    CreateMainWindow();
    Tick(main_, 1);  // the start-up cycle
    Tick(main_, 20);
    ASSERT_EQ(RefreshCountdown(), 40);

    struct Case {
        const char* name;
        int showCommand;
    };
    const Case cases[] = {{"visible", SW_SHOWNORMAL}, {"minimised", SW_SHOWMINNOACTIVE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowWindow(main_, c.showCommand);
        Tick(main_, 200);
        EXPECT_EQ(RefreshCountdown(), 40);
        EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u);
        ShowWindow(main_, SW_HIDE);
    }
    // Hidden again, it goes on from where it stood.
    Tick(main_, 40);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u);
    Tick(main_, 1);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 2u);
}

TEST_F(RefreshTimerTest, NoQuietCompactionInTheFirstTenCycles) {
    // A DataFile that any compaction would rewrite: duplicates, small letters,
    // an invalid class (whose notice a quiet run would show too).
    const std::string dataFile =
        "c:\\nowhere\\a.exe\r\nhigh_priority_class\r\n"
        "C:\\NOWHERE\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n"
        "c:\\nowhere\\b.exe\r\nFAST\r\n";
    WriteDataFile(dataFile);
    CreateMainWindow();
    for (unsigned cycle = 1; cycle <= 10; ++cycle) {
        Tick(main_, cycle == 1 ? 1 : 61);
        ASSERT_EQ(RefreshCycleCounters().cyclesSinceCompaction, cycle);
    }
    EXPECT_EQ(DataFile(), dataFile);
    EXPECT_FALSE(FileExists("Velloran_DataSwap.txt"));
    EXPECT_TRUE(answerer_->Seen().empty());
}

TEST(QuietCompactionDue, OnlyFromTheEleventhCycleOnAndOnlyForADrawDivisibleByTen) {
    struct Case {
        unsigned before;
        int draw;
        bool due;
        unsigned after;
    };
    const Case cases[] = {
        {0, 0, false, 1},     {9, 0, false, 10},     {9, 30, false, 10},     {10, 0, true, 0},
        {10, 20, true, 0},    {10, 21, false, 11},   {10, 32767, false, 11}, {11, 32760, true, 0},
        {500, 7, false, 501}, {500, 32750, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("after " + std::to_string(c.before) + " cycles, draw " +
                     std::to_string(c.draw));
        unsigned cycles = c.before;
        EXPECT_EQ(QuietCompactionDue(&cycles, c.draw), c.due);
        EXPECT_EQ(cycles, c.after);
    }
}

// A seed whose sequence starts with a number for which the draw is (or is
// not) divisible by ten.
unsigned SeedWhoseFirstDrawIs(bool divisibleByTen) {
    for (unsigned seed = 1;; ++seed) {
        srand(seed);
        if ((rand() % 10 == 0) == divisibleByTen) {
            return seed;
        }
    }
}

TEST_F(RefreshTimerTest, TheEleventhCycleCompactsByTheNextNumberOfTheRunsSequence) {
    // Start-up seeds the sequence once; a cycle that seeded it again from the
    // clock would draw the same number for every cycle of one second, and
    // numbers that climb with the clock for cycles a minute apart.
    CreateMainWindow();
    struct Case {
        const char* name;
        bool divisibleByTen;
        unsigned cyclesAfter;
    };
    const Case cases[] = {
        {"a draw divisible by ten compacts", true, 0},
        {"any other draw does not", false, 11},
        {"and again one divisible by ten", true, 0},
    };
    for (const Case& c : cases) {
        srand(SeedWhoseFirstDrawIs(c.divisibleByTen));
        RefreshCycleCounters().cyclesSinceCompaction = 10;

        RefreshCycleLeavingTimerStopped(main_);

        EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, c.cyclesAfter) << c.name;
    }
    EXPECT_TRUE(answerer_->Seen().empty()) << "no DataFile: nothing to say";
}

TEST_F(RefreshTimerTest, QuietCompactionRunsWithTheTimerStoppedAndRestartsItOnlyWhenAsked) {
    // The boxes of a cycle's enforcement pass run nested loops in which a
    // command may have started the timer again; the compaction that follows
    // must still run without ticks (its corrected notice is a nested loop
    // too), and leave the timer as the cycle asks.
    const std::string dataFile =
        "c:\\nowhere\\a.exe\r\nIDLE_PRIORITY_CLASS\r\n"
        "c:\\nowhere\\b.exe\r\nFAST\r\n"
        "C:\\NOWHERE\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n";
    CreateMainWindow();
    struct Case {
        const char* name;
        void (*compact)(HWND mainWindow);
        bool restartTimer;
    };
    const Case cases[] = {
        {"without timer restart", CompactDataFileQuietlyLeavingTimerStopped, false},
        {"with timer restart", CompactDataFileQuietly, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerer_->Clear();
        WriteDataFile(dataFile);
        ASSERT_NE(SetTimer(main_, kRefreshTimerId, kRefreshTimerPeriodMs, nullptr), 0u);
        bool tickingDuringNotice = true;
        answerer_->Act([&](HWND box) {
            tickingDuringNotice = TimerWasRunning();
            PostMessageA(box, WM_COMMAND, IDOK, 0);
        });

        c.compact(main_);

        EXPECT_EQ(DataFile(), "C:\\NOWHERE\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n")
            << "the compaction ran";
        EXPECT_BOXES(answerer_->Seen(), {{kCompactionCorrectedText, BoxIcon::Information, main_}});
        EXPECT_FALSE(tickingDuringNotice);
        EXPECT_EQ(TimerWasRunning(), c.restartTimer);
    }
}

TEST_F(RefreshTimerTest, RefreshCommandEnforcesAndRestartsTheTimer) {
    HelperProcess& helper = StartHelper("refresh.exe");
    CreateMainWindow();
    ASSERT_FALSE(TimerWasRunning()) << "the test creates the window without start-up's timer";
    WriteDataFile(helper.ReportedPath() + "\r\nABOVE_NORMAL_PRIORITY_CLASS\r\n");
    ShowWindow(main_, SW_SHOWNORMAL);  // Refresh works while the list is shown

    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_REFRESH, 0), 0);

    EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].actual, "**** ABOVE_NORMAL_PRIORITY_CLASS");
    EXPECT_EQ(RefreshCountdown(), 60);
    EXPECT_TRUE(TimerWasRunning());
}

}  // namespace

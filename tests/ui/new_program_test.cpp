// Programs that start between two refresh cycles, while the main window is
// hidden: the next one-second tick gives them their Rule, through the same
// enforcement pass a cycle runs, quietly.
#include <gtest/gtest.h>

#include <string>

#include "base/user_texts.h"
#include "res/resource.h"
#include "support/box_checks.h"
#include "ui/main_commands.h"
#include "ui/main_window_fixture.h"
#include "ui/refresh_cycle.h"

namespace {

using NewProgramTest = MainWindowTest;

void Tick(HWND window, int times = 1) {
    for (int i = 0; i < times; ++i) {
        SendMessageA(window, WM_TIMER, kRefreshTimerId, 0);
    }
}

// Lets the real timer run for `milliseconds`, messages pumped.
void RunTimerFor(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        }
    }
}

const DWORD kNormal = NORMAL_PRIORITY_CLASS;
const DWORD kIdle = IDLE_PRIORITY_CLASS;
const DWORD kHigh = HIGH_PRIORITY_CLASS;

TEST_F(NewProgramTest, AProgramStartedAfterACycleGetsItsRuleAtTheNextTick) {
    WriteDataFile(HelperPath("game.exe") + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);  // the first cycle
    ASSERT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u);

    HelperProcess& game = StartHelper("game.exe");
    HelperProcess& other = StartHelper("other.exe");
    ASSERT_EQ(game.PriorityClass(), kNormal);
    Tick(main_);
    EXPECT_EQ(game.PriorityClass(), kHigh);
    EXPECT_EQ(other.PriorityClass(), kNormal) << "no Rule names it";
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "no cycle ran";
    EXPECT_EQ(RefreshCountdown(), 59) << "the countdown keeps its pace";
    EXPECT_TRUE(RowsFor(game.ReportedPath()).empty()) << "the list waits for the next cycle";

    // Seen once: a class changed by hand afterwards waits for the next cycle.
    game.SetPriority(kNormal);
    Tick(main_, 5);
    EXPECT_EQ(game.PriorityClass(), kNormal);
    EXPECT_TRUE(answerer_->Seen().empty());
}

// The same pass as a cycle's: the first instance in enumeration order holds
// the Rule, a second one started later keeps its class.
TEST_F(NewProgramTest, ASecondInstanceKeepsItsClass) {
    WriteDataFile(HelperPath("tool.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    HelperProcess& first = StartHelper("tool.exe");
    Tick(main_);  // the first cycle
    ASSERT_EQ(first.PriorityClass(), kIdle);

    HelperProcess& second = StartHelper("tool.exe");
    Tick(main_);
    EXPECT_EQ(second.PriorityClass(), kNormal);
    EXPECT_EQ(first.PriorityClass(), kIdle);
}

TEST_F(NewProgramTest, NothingHappensWhileTheWindowIsUpUntilTheNextCycle) {
    WriteDataFile(HelperPath("game.exe") + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);
    ShowWindow(main_, SW_SHOWNORMAL);
    HelperProcess& game = StartHelper("game.exe");
    Tick(main_, 3);
    EXPECT_EQ(game.PriorityClass(), kNormal) << "the window is up";

    ShowWindow(main_, SW_HIDE);
    Tick(main_, 3);
    EXPECT_EQ(game.PriorityClass(), kNormal) << "started while the window was up";
    Tick(main_, 58);
    EXPECT_EQ(game.PriorityClass(), kHigh) << "the next cycle gives it its Rule";
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 2u);
}

TEST_F(NewProgramTest, AfterEmergencyNothingHappensUntilRefresh) {
    WriteDataFile(HelperPath("game.exe") + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);
    for (int i = 0; i < 3; ++i) {
        answerer_->Press(IDYES);
    }
    answerer_->Press(IDOK);
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_EMERGENCY, 0), 0);
    ASSERT_EQ(answerer_->Seen().size(), 4u);

    HelperProcess& game = StartHelper("game.exe");
    RunTimerFor(2500);
    EXPECT_EQ(game.PriorityClass(), kNormal) << "the timer stays stopped";

    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_REFRESH, 0), 0);
    EXPECT_EQ(game.PriorityClass(), kHigh);
}

// With the real one-second timer, the class comes from a tick and not from a
// cycle (how soon is measured by the benchmarks, not here).
TEST_F(NewProgramTest, TheRealTimerGivesTheRuleBeforeTheNextCycle) {
    WriteDataFile(HelperPath("game.exe") + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    RestartRefreshTimerOrQuit(main_);
    RunTimerFor(1500);  // the first cycle, on the first tick
    ASSERT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u);

    HelperProcess& game = StartHelper("game.exe");
    const DWORD started = GetTickCount();
    while (game.PriorityClass() != kHigh && GetTickCount() - started < 20000) {
        RunTimerFor(50);
    }
    EXPECT_EQ(game.PriorityClass(), kHigh);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "no second cycle ran";
}

TEST_F(NewProgramTest, ADataFileEditedBetweenTicksIsReadAgain) {
    WriteDataFile("C:\\Elsewhere\\x.exe\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_, 2);  // the first cycle, then a tick that reads the DataFile
    WriteDataFile(DataFile() + HelperPath("late.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n");
    HelperProcess& late = StartHelper("late.exe");
    Tick(main_);
    EXPECT_EQ(late.PriorityClass(), kIdle);
}

// The quick pass shows nothing; the next cycle says the DataFile is corrupt.
TEST_F(NewProgramTest, ACorruptClassLineShowsNoNoticeBetweenCycles) {
    WriteDataFile(HelperPath("game.exe") + "\r\nFAST_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);
    HelperProcess& game = StartHelper("game.exe");
    Tick(main_, 3);
    EXPECT_TRUE(answerer_->Seen().empty());
    EXPECT_EQ(game.PriorityClass(), kNormal);

    answerer_->Press(IDOK);
    Tick(main_, 58);
    ASSERT_EQ(answerer_->Seen().size(), 1u);
    EXPECT_EQ(answerer_->Seen()[0].text, kCorruptNoticeText);
}

// The watch's reading of the DataFile passes the byte-order mark too.
TEST_F(NewProgramTest, TheFirstRuleOfAFileWithAByteOrderMarkCounts) {
    WriteDataFile("\xEF\xBB\xBF" + HelperPath("game.exe") + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);  // the first cycle
    HelperProcess& game = StartHelper("game.exe");
    Tick(main_);
    EXPECT_EQ(game.PriorityClass(), kHigh);
}

// A scanner, an indexer or a sync client holds the file for a moment: the
// tick that cannot read it keeps nothing of that, and the next tick reads it
// and still sees the program as new.
TEST_F(NewProgramTest, ADataFileHeldByAnotherProgramIsReadAtTheNextTick) {
    WriteDataFile(HelperPath("game.exe") + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);  // the first cycle
    HANDLE held = CreateFileA(kDataFile, GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    HelperProcess& game = StartHelper("game.exe");
    Tick(main_);
    EXPECT_EQ(game.PriorityClass(), kNormal) << "the DataFile could not be read";
    CloseHandle(held);
    Tick(main_);
    EXPECT_EQ(game.PriorityClass(), kHigh);
    EXPECT_TRUE(answerer_->Seen().empty());
}

// A write that keeps the write time (FAT keeps it to two seconds; some tools
// put the old time back) still changes the size, and the tick reads again.
TEST_F(NewProgramTest, AWriteThatKeepsTheWriteTimeIsReadAgain) {
    WriteDataFile("C:\\Elsewhere\\x.exe\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);  // the first cycle
    StartHelper("other.exe");
    Tick(main_);  // a new program: the tick reads the DataFile
    auto writeTime = [&](FILETIME* time, bool set) {
        HANDLE file = CreateFileA(kDataFile, GENERIC_READ | FILE_WRITE_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        EXPECT_TRUE(set ? SetFileTime(file, nullptr, nullptr, time)
                        : GetFileTime(file, nullptr, nullptr, time));
        CloseHandle(file);
    };
    FILETIME before;
    writeTime(&before, false);
    WriteDataFile(DataFile() + HelperPath("late.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n");
    writeTime(&before, true);

    HelperProcess& late = StartHelper("late.exe");
    Tick(main_);
    EXPECT_EQ(late.PriorityClass(), kIdle);
}

}  // namespace

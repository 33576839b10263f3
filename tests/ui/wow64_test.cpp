// The x86 build on 64-bit Windows, for real: a 32-bit program cannot read the
// modules of a 64-bit process (WOW64), so every reader of paths must take the
// image name instead. Built in the x86 tree only; its test entry runs in the
// 64-bit prefix beside copies of a 64-bit sleeper (tests/ui/CMakeLists.txt,
// scripts/test.sh).
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rules/win32/enforcement.h"
#include "ui/main_window_fixture.h"
#include "ui/refresh_cycle.h"

#ifndef DEVORA_SLEEPER64_EXE
#error "DEVORA_SLEEPER64_EXE must name the 64-bit sleeper"
#endif

namespace {

void Tick(HWND window) {
    SendMessageA(window, WM_TIMER, kRefreshTimerId, 0);
}

// Every process of the prefix at the class it had, when the object goes: the
// emergency pass lowers them all.
class ClassesKept {
public:
    ClassesKept() {
        DWORD ids[4096];
        DWORD bytes = 0;
        EnumProcesses(ids, sizeof(ids), &bytes);
        for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
            HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, ids[i]);
            if (process) {
                classes_[ids[i]] = GetPriorityClass(process);
                CloseHandle(process);
            }
        }
    }
    ~ClassesKept() {
        for (const auto& entry : classes_) {
            HANDLE process = OpenProcess(PROCESS_SET_INFORMATION, FALSE, entry.first);
            if (process) {
                SetPriorityClass(process, entry.second);
                CloseHandle(process);
            }
        }
    }

private:
    std::map<DWORD, DWORD> classes_;
};

class Wow64Test : public MainWindowTest {
protected:
    void SetUp() override {
        BOOL wow64 = FALSE;
        IsWow64Process(GetCurrentProcess(), &wow64);
        ASSERT_TRUE(wow64) << "a 32-bit program in a 64-bit prefix: run through its test entry";
        MainWindowTest::SetUp();
    }

    // A copy of the 64-bit sleeper under the scratch folder, whose modules
    // this program cannot read.
    HelperProcess& Start64(const std::string& fileName) {
        helpers_.push_back(
            std::make_unique<HelperProcess>(HelperPath(fileName), DEVORA_SLEEPER64_EXE));
        HelperProcess& helper = *helpers_.back();
        EXPECT_TRUE(helper.Running()) << fileName << " did not start";
        BOOL wow64 = TRUE;
        IsWow64Process(helper.Handle(), &wow64);
        EXPECT_FALSE(wow64) << fileName << " is a 64-bit process";
        char module[1040];
        EXPECT_EQ(GetModuleFileNameExA(helper.Handle(), nullptr, module, sizeof(module)), 0u)
            << "its modules cannot be read from here";
        return helper;
    }
};

TEST_F(Wow64Test, AnIdleRuleReachesA64BitProgramAndTheListShowsIt) {
    HelperProcess& game = Start64("game64.exe");
    WriteDataFile(HelperPath("game64.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n");

    CreateMainWindow();  // the first fill, then the first enforcement pass
    EXPECT_EQ(game.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));

    // A cycle later, from the paths it keeps, the same, and the list shows it.
    game.SetPriority(NORMAL_PRIORITY_CLASS);
    RefreshCycleLeavingTimerStopped(main_);
    EXPECT_EQ(game.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    const auto rows = RowsFor(game.ReportedPath());
    ASSERT_EQ(rows.size(), 1u) << game.ReportedPath();
    EXPECT_EQ(rows[0].fileName, "game64.exe");
    EXPECT_EQ(rows[0].actual, "* IDLE_PRIORITY_CLASS");
    EXPECT_EQ(rows[0].requested, "IDLE_PRIORITY_CLASS");
    EXPECT_TRUE(answerer_->Seen().empty());
}

TEST_F(Wow64Test, TheWatchGivesA64BitProgramStartedBetweenCyclesItsRule) {
    WriteDataFile(HelperPath("late64.exe") + "\r\nIDLE_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    Tick(main_);  // the first cycle; the window stays hidden
    HelperProcess& late = Start64("late64.exe");
    Tick(main_);
    EXPECT_EQ(late.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "by the watch, not a cycle";
}

TEST_F(Wow64Test, EmergencyLowersA64BitProgram) {
    ClassesKept kept;
    HelperProcess& busy = Start64("busy64.exe");
    busy.SetPriority(HIGH_PRIORITY_CLASS);
    EmergencyLowerAll();
    EXPECT_EQ(busy.PriorityClass(), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    const DWORD own = GetPriorityClass(GetCurrentProcess());
    EXPECT_TRUE(own == REALTIME_PRIORITY_CLASS || own == HIGH_PRIORITY_CLASS)
        << "the program itself is not lowered: " << own;
}

}  // namespace

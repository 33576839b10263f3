// The program's whole lifetime in-process: StartUp, the loop, ShutDown.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "base/product.h"
#include "base/user_texts.h"
#include "win/shared_resources.h"
#include "app/message_loop.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/tray_icon.h"
#include "support/box_answerer.h"
#include "support/helper_process.h"
#include "support/program_under_test.h"
#include "ui/refresh_cycle.h"

namespace {

// A timer procedure is CALLBACK (stdcall in the x86 build), which a lambda
// cannot be.
VOID CALLBACK ExitOnTick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    SendMessageA(gShared.mainWindow, WM_COMMAND, MAKEWPARAM(40001, 0), 0);
}

TEST(StartUpAndShutDown, RunsHiddenAtRealtimeAndRotatesTheBackupsAtTheEnd) {
    CurrentScratchFolder folder;
    WriteFileBytes("TermsAccepted.txt", kAcceptance);
    WriteFileBytes("Velloran_DEVORA.dta.txt", "C:\\NOWHERE\\X.EXE\r\nIDLE_PRIORITY_CLASS\r\n");
    WriteFileBytes("Velloran_DEVORA.dta.txt.old", "older\r\n");
    BoxAnswerer answerer;

    const unsigned startedAt = static_cast<unsigned>(time(nullptr));
    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    const unsigned startedBy = static_cast<unsigned>(time(nullptr));
    // The quiet compaction's sequence is seeded from the clock, once: the
    // next number is the first of a second within start-up.
    const int next = rand();
    bool seededFromClock = false;
    for (unsigned second = startedAt; second <= startedBy; ++second) {
        srand(second);
        seededFromClock = seededFromClock || rand() == next;
    }
    EXPECT_TRUE(seededFromClock);

    HWND main = gShared.mainWindow;
    ASSERT_TRUE(IsWindow(main));
    EXPECT_EQ(WindowText(main), "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN");
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_NE(gShared.dialogBrush, nullptr);
    EXPECT_NE(gShared.applicationIcon, nullptr);
    EXPECT_NE(gShared.priorityImageList, nullptr);
    EXPECT_EQ(TrayIconData().cbSize, kTrayDataSize);
    EXPECT_EQ(TrayIconData().hWnd, main);
    EXPECT_EQ(TrayIconData().hIcon, gShared.applicationIcon);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_EQ(RefreshCountdown(), 0);

    // The first tick, a second after start-up, runs a cycle; then Exit.
    SetTimer(nullptr, 0, 1500, ExitOnTick);
    RunMessageLoop();
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "one cycle from the timer";
    EXPECT_GE(RefreshCountdown(), 59) << "reset by the cycle";

    EXPECT_EQ(ShutDown(), 1);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(gShared.mainWindow, nullptr);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old"),
              "C:\\NOWHERE\\X.EXE\r\nIDLE_PRIORITY_CLASS\r\n");
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old.old"), "older\r\n");
    EXPECT_TRUE(answerer.Seen().empty()) << answerer.Seen()[0].text;
}

// What the shell was handed, in order.
struct TrayNotification {
    DWORD message;
    NOTIFYICONDATAA data;
};
std::vector<TrayNotification> gTrayNotifications;

// When Explorer restarts, the new notification area has none of the old
// icons; the shell then tells every top-level window with its registered
// "TaskbarCreated" message. The main window puts the icon back, each time.
TEST(StartUpAndShutDown, TheIconComesBackWhenTheShellMakesANewNotificationArea) {
    CurrentScratchFolder folder;
    WriteFileBytes("TermsAccepted.txt", kAcceptance);
    BoxAnswerer answerer;
    gTrayNotifications.clear();
    // The shell's own notifier again when the test ends, however it ends.
    struct NotifierScope {
        TrayNotifier previous;
        ~NotifierScope() { SetTrayNotifier(previous); }
    } notifier{SetTrayNotifier([](DWORD message, NOTIFYICONDATAA* data) {
        gTrayNotifications.push_back({message, *data});
        return TRUE;
    })};

    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    HWND main = gShared.mainWindow;
    ASSERT_EQ(gTrayNotifications.size(), 1u);
    const UINT taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
    ASSERT_NE(taskbarCreated, 0u);
    // Some other registered message changes nothing.
    SendMessageA(main, RegisterWindowMessageA("Velloran_DEVORA test message"), 0, 0);
    EXPECT_EQ(gTrayNotifications.size(), 1u);

    for (size_t restart = 1; restart <= 2; ++restart) {
        SendMessageA(main, taskbarCreated, 0, 0);
        ASSERT_EQ(gTrayNotifications.size(), 1u + restart) << "restart " << restart;
        const TrayNotification& added = gTrayNotifications.back();
        EXPECT_EQ(added.message, static_cast<DWORD>(NIM_ADD)) << "restart " << restart;
        EXPECT_EQ(added.data.hWnd, main);
        EXPECT_EQ(added.data.uID, 0x01010101u);
        EXPECT_EQ(added.data.hIcon, gShared.applicationIcon);
        EXPECT_EQ(memcmp(&added.data, &gTrayNotifications[0].data, kTrayDataSize), 0)
            << "the same icon as at start-up, restart " << restart;
    }
    EXPECT_EQ(TrayIconData().hWnd, main);

    EXPECT_EQ(ShutDown(), 1);
    ASSERT_EQ(gTrayNotifications.size(), 4u);
    EXPECT_EQ(gTrayNotifications.back().message, static_cast<DWORD>(NIM_DELETE));
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(StartUpAndShutDown, ADataFileLeftUnderItsCopysNameIsPutBackBeforeTheFirstPass) {
    // A power cut in the middle of a replacement on a USB stick (FAT32 moves
    // are not journaled) can leave the DataFile only as its flushed copy.
    // Start-up gives it its name back, so the first enforcement pass, made
    // with the main window, already applies its Rules.
    CurrentScratchFolder folder;
    WriteFileBytes("TermsAccepted.txt", kAcceptance);
    HelperProcess helper(folder.Path() + "\\kept.exe");
    ASSERT_TRUE(helper.Running());
    helper.SetPriority(NORMAL_PRIORITY_CLASS);
    const std::string rules = helper.ReportedPath() + "\r\nIDLE_PRIORITY_CLASS\r\n";
    WriteFileBytes("Velloran_DEVORA.dta.txt.new", rules);
    WriteFileBytes("Velloran_DEVORA.dta.txt.old.new", "older\r\n");
    BoxAnswerer answerer;

    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));
    EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt"), rules);
    EXPECT_FALSE(FileExists("Velloran_DEVORA.dta.txt.new"));
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old"), "older\r\n");
    EXPECT_EQ(ShutDown(), 1);
    EXPECT_TRUE(answerer.Seen().empty());
}

TEST(StartUpAndShutDown, DecliningTheDisclaimerEndsBeforeAnyWindow) {
    CurrentScratchFolder folder;
    BoxAnswerer answerer;
    answerer.Press(IDNO);

    EXPECT_FALSE(StartUp(GetModuleHandleA(nullptr)));

    ASSERT_EQ(answerer.Seen().size(), 1u) << "only the disclaimer";
    EXPECT_EQ(answerer.Seen()[0].icon, BoxIcon::Warning);
    EXPECT_EQ(answerer.Seen()[0].owner, nullptr);
    EXPECT_EQ(gShared.mainWindow, nullptr);
    EXPECT_EQ(FindWindowA("#32770", "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN"), nullptr);
    EXPECT_EQ(gShared.dialogBrush, nullptr) << "released";
    EXPECT_EQ(gShared.applicationIcon, nullptr) << "released";
    EXPECT_EQ(gShared.priorityImageList, nullptr) << "never made";
    EXPECT_EQ(TrayIconData().cbSize, 0u) << "no tray icon";
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(FileExists("TermsAccepted.txt"));
}

}  // namespace

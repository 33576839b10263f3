// The program's whole lifetime in-process: StartUp, the loop, ShutDown.
#include <windows.h>

#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/message_loop.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "app/tray_icon.h"
#include "support/box_answerer.h"
#include "ui/refresh_cycle.h"

namespace {

constexpr char kAcceptance[] =
    "The Terms and Conditions and Disclaimer for 'Velloran_DEVORA v1.0.2.7' have been accepted.";

// A timer procedure is CALLBACK (stdcall in the x86 build), which a lambda
// cannot be.
VOID CALLBACK ExitOnTick(HWND, UINT, UINT_PTR id, DWORD) {
    KillTimer(nullptr, id);
    SendMessageA(gApp.mainWindow, WM_COMMAND, MAKEWPARAM(40001, 0), 0);
}

TEST(StartUpAndShutDown, RunsHiddenAtRealtimeAndRotatesTheBackupsAtTheEnd) {
    CurrentScratchFolder folder;
    WriteFileBytes("TermsAccepted.txt", kAcceptance);
    WriteFileBytes("Velloran_DEVORA.dta.txt", "C:\\NOWHERE\\X.EXE\r\nIDLE_PRIORITY_CLASS\r\n");
    WriteFileBytes("Velloran_DEVORA.dta.txt.old", "older\r\n");
    BoxAnswerer answerer;

    ASSERT_TRUE(StartUp(GetModuleHandleA(nullptr)));

    HWND main = gApp.mainWindow;
    ASSERT_TRUE(IsWindow(main));
    EXPECT_EQ(WindowText(main), "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN");
    EXPECT_FALSE(IsWindowVisible(main));
    EXPECT_NE(gApp.dialogBrush, nullptr);
    EXPECT_NE(gApp.applicationIcon, nullptr);
    EXPECT_NE(gApp.priorityImageList, nullptr);
    EXPECT_EQ(gApp.trayData.cbSize, kTrayDataSize);
    EXPECT_EQ(gApp.trayData.hWnd, main);
    EXPECT_EQ(gApp.trayData.hIcon, gApp.applicationIcon);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_TIME_CRITICAL);
    EXPECT_EQ(gApp.refreshCountdown, 0);

    // The first tick, a second after start-up, runs a cycle; then Exit.
    SetTimer(nullptr, 0, 1500, ExitOnTick);
    RunMessageLoop();
    EXPECT_EQ(gApp.cyclesSinceCompaction, 1u) << "one cycle from the timer";
    EXPECT_GE(gApp.refreshCountdown, 59) << "reset by the cycle";

    EXPECT_EQ(ShutDown(), 1);
    EXPECT_FALSE(IsWindow(main));
    EXPECT_EQ(gApp.mainWindow, nullptr);
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(GetThreadPriority(GetCurrentThread()), THREAD_PRIORITY_NORMAL);
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old"),
              "C:\\NOWHERE\\X.EXE\r\nIDLE_PRIORITY_CLASS\r\n");
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old.old"), "older\r\n");
    EXPECT_TRUE(answerer.Seen().empty()) << answerer.Seen()[0].text;
}

TEST(StartUpAndShutDown, DecliningTheDisclaimerEndsBeforeAnyWindow) {
    CurrentScratchFolder folder;
    BoxAnswerer answerer;
    answerer.Press(IDNO);

    EXPECT_FALSE(StartUp(GetModuleHandleA(nullptr)));

    ASSERT_EQ(answerer.Seen().size(), 1u) << "only the disclaimer";
    EXPECT_EQ(answerer.Seen()[0].icon, BoxIcon::Warning);
    EXPECT_EQ(answerer.Seen()[0].owner, nullptr);
    EXPECT_EQ(gApp.mainWindow, nullptr);
    EXPECT_EQ(FindWindowA("#32770", "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN"), nullptr);
    EXPECT_EQ(gApp.dialogBrush, nullptr) << "released";
    EXPECT_EQ(gApp.applicationIcon, nullptr) << "released";
    EXPECT_EQ(gApp.priorityImageList, nullptr) << "never made";
    EXPECT_EQ(gApp.trayData.cbSize, 0u) << "no tray icon";
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_FALSE(FileExists("TermsAccepted.txt"));
}

}  // namespace

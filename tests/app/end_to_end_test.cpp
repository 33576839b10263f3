// The real executable, started as a user starts it: from a folder holding its
// DataFile, inside a Wine virtual desktop with a taskbar and notification
// area. Needs an X display (scripts/test.sh provides one).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "base/product.h"
#include "base/user_texts.h"
#include "support/file_bytes.h"
#include "support/helper_process.h"
#include "support/program_under_test.h"
#include "support/scratch_folder.h"
#include "support/wait_for.h"
#include "support/formatted_text.h"

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif

namespace {

TEST(EndToEnd, EnforcesOnTheFirstTickAndRotatesTheBackupsOnExit) {
    ASSERT_NE(getenv("DISPLAY"), nullptr) << "needs an X display; scripts/test.sh provides one";
    CurrentScratchFolder folder;
    const HelperProcess early(folder.Path() + "\\early.exe");
    const HelperProcess late(folder.Path() + "\\late.exe");
    ASSERT_TRUE(early.Running());
    ASSERT_TRUE(late.Running());

    const std::string firstRules = early.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n";
    WriteFileBytes("Velloran_DEVORA.dta.txt", firstRules);
    WriteFileBytes("Velloran_DEVORA.dta.txt.old", "from the last run\r\n");
    WriteFileBytes("TermsAccepted.txt", kAcceptance);

    // The program starts in the folder the desktop was started from.
    OwnedProcess desktop;
    ASSERT_TRUE(desktop.Start("explorer.exe /desktop=shell,1024x768,x11 \"" +
                              Backslashes(DEVORA_PROGRAM_EXE) + "\""));

    // Finding its windows needs this thread on that desktop.
    ASSERT_TRUE(WaitFor(
        [] {
            HDESK shell = OpenDesktopA("shell", 0, FALSE, GENERIC_ALL);
            return shell && SetThreadDesktop(shell);
        },
        30000))
        << "the virtual desktop did not come up";
    HWND main = nullptr;
    ASSERT_TRUE(
        WaitFor([&] { return (main = FindWindowA("#32770", kMainTitle)) != nullptr; }, 30000))
        << "no main window";
    DWORD programId = 0;
    GetWindowThreadProcessId(main, &programId);
    const OwnedProcess program(
        OpenProcess(SYNCHRONIZE | PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, programId));
    ASSERT_NE(program.Handle(), nullptr);
    EXPECT_FALSE(IsWindowVisible(main)) << "the program starts in the notification area";

    // The first enforcement pass, while the main window was created.
    EXPECT_TRUE(WaitFor(
        [&] { return early.PriorityClass() == static_cast<DWORD>(HIGH_PRIORITY_CLASS); }, 5000))
        << "class " << std::hex << early.PriorityClass();

    // A Rule added now is only seen by a refresh cycle: the first timer tick,
    // a second after start-up. (The pause lets the first pass close the file.)
    Sleep(100);
    const std::string rules = firstRules + late.ReportedPath() + "\r\nIDLE_PRIORITY_CLASS\r\n";
    WriteFileBytes("Velloran_DEVORA.dta.txt", rules);
    EXPECT_TRUE(WaitFor(
        [&] { return late.PriorityClass() == static_cast<DWORD>(IDLE_PRIORITY_CLASS); }, 10000))
        << "class " << std::hex << late.PriorityClass();

    // Exit from the menu, as the tray menu sends it.
    ASSERT_TRUE(PostMessageA(main, WM_COMMAND, MAKEWPARAM(40001, 0), 0));
    ASSERT_EQ(WaitForSingleObject(program.Handle(), 15000), WAIT_OBJECT_0) << "did not exit";
    DWORD exitCode = 0;
    GetExitCodeProcess(program.Handle(), &exitCode);
    EXPECT_EQ(exitCode, 1u);

    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt"), rules);
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old"), rules);
    EXPECT_EQ(ReadFileBytes("Velloran_DEVORA.dta.txt.old.old"), "from the last run\r\n");
}

}  // namespace

// The main window's commands: EMERGENCY, Help, Explore Containing Folder and
// Edit DataFile.
#include <gtest/gtest.h>

#include <shlwapi.h>

#include "base/user_texts.h"
#include "win/shared_resources.h"
#include "res/resource.h"
#include "ui/main_commands.h"
#include "ui/main_window_fixture.h"
#include "ui/process_list.h"
#include "ui/refresh_cycle.h"
#include "web/target_opener.h"

namespace {

using EmergencyTest = MainWindowTest;

// The three Emergency questions in the order they are asked; the tests index them by how many
// boxes came before, from 0 to 2.
const char* const* const kQuestions = kEmergencyQuestions;

// Sends rather than posts, so the command's whole handling is over when this returns, including
// every box the answerer closes; the high word 0 is the notification code that a menu item gives.
void Command(HWND window, WORD command) {
    SendMessageA(window, WM_COMMAND, MAKEWPARAM(command, 0), 0);
}

// The ANSI form of a text the file browser was given: every path here is
// one the code page writes (those it cannot: tests/ui/wide_path_test.cpp).
std::string Ansi(const wchar_t* text) {
    // One byte is held back from the conversion, so the zero-filled buffer always keeps a
    // terminator, whatever is written.
    char ansi[4096] = {};
    WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, sizeof(ansi) - 1, nullptr, nullptr);
    return ansi;
}

// What the shell would have been asked to open or show, and with what.
std::vector<std::string> gBrowsed;
// The replacement launcher and opener are capture-less lambdas, so they record into these globals:
// gBrowserPrograms holds the program each launch named, gBrowsed its parameters, and gOpened each
// target. MainCommandsTest::SetUp empties all three before each test.
std::vector<std::string> gBrowserPrograms;
std::vector<std::string> gOpened;

// "Explorer.exe" in the folder the system names as the Windows folder.
std::string WindowsExplorer() {
    // Built from what GetWindowsDirectoryA reports, so it matches on any drive or folder the
    // system uses.
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, sizeof(folder));
    return std::string(folder) + "\\Explorer.exe";
}

// Records file-browser launches and opened targets instead of carrying them out. The previous
// launcher and opener are saved in SetUp and put back in TearDown before the base fixture destroys
// the window, so later tests get whatever was set before.
class MainCommandsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        gBrowsed.clear();
        gBrowserPrograms.clear();
        gOpened.clear();
        // Setting a launcher returns the one that was in place, which is kept for TearDown.
        previousLauncher_ =
            SetFileBrowserLauncher([](const wchar_t* program, const wchar_t* parameters) {
                gBrowserPrograms.push_back(Ansi(program));
                gBrowsed.push_back(Ansi(parameters));
            });
        previousOpener_ = SetTargetOpener([](const char* target) { gOpened.push_back(target); });
    }
    void TearDown() override {
        SetFileBrowserLauncher(previousLauncher_);
        SetTargetOpener(previousOpener_);
        MainWindowTest::TearDown();
    }
    FileBrowserLauncher previousLauncher_ = nullptr;
    TargetOpener previousOpener_ = nullptr;
};

// Answers No at the first, second or third question, after noAt Yes answers, and checks two
// things: the questions stop there, and nothing changes (the helper's class, the countdown, the
// compaction counter and the running timer).
TEST_F(EmergencyTest, AnyNoChangesNothing) {
    HelperProcess& helper = StartHelper("calm.exe");
    CreateMainWindow();
    for (int noAt = 0; noAt < 3; ++noAt) {
        answerer_->Clear();
        helper.SetPriority(HIGH_PRIORITY_CLASS);
        // Restarted on each pass because TimerWasRunning, at the end of the previous pass, stops
        // the timer.
        RestartRefreshTimerOrQuit(main_);
        // Set so that the check below can tell whether the command reset the countdown.
        RefreshCountdown() = 17;
        for (int i = 0; i < noAt; ++i) {
            answerer_->Press(IDYES);
        }
        answerer_->Press(IDNO);

        Command(main_, ID_EMERGENCY);

        const auto& seen = answerer_->Seen();
        // Example: noAt 2 gives Yes, Yes, No, so three boxes are seen, the three questions in
        // order.
        ASSERT_EQ(seen.size(), static_cast<size_t>(noAt + 1)) << "No at question " << noAt + 1;
        for (size_t i = 0; i < seen.size(); ++i) {
            EXPECT_BOX(seen[i], {kQuestions[i], BoxIcon::Question, main_},
                       "No at question " + std::to_string(noAt + 1));
        }
        EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS))
            << "No at question " << noAt + 1;
        EXPECT_EQ(RefreshCountdown(), 17) << "No at question " << noAt + 1;
        EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u)
            << "No at question " << noAt + 1;
        EXPECT_TRUE(TimerWasRunning()) << "No at question " << noAt + 1;
    }
}

// Three Yes answers and the closing OK. The normal and high helpers are lowered to below normal,
// idle is not raised, and the program stays at realtime. The list is refreshed once without
// enforcing Rules, and the timer stays off until Refresh.
TEST_F(EmergencyTest, ThreeYesLowerEverythingAndStopTheRulesUntilRefresh) {
    HelperProcess& normal = StartHelper("normal.exe");
    HelperProcess& high = StartHelper("high.exe");
    HelperProcess& idle = StartHelper("idle.exe");
    idle.SetPriority(IDLE_PRIORITY_CLASS);
    // A Rule is a path line followed by a class line; it raises high.exe at creation, so the
    // lowering below is visible.
    WriteDataFile(high.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    ASSERT_EQ(high.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    RestartRefreshTimerOrQuit(main_);
    ShowWindow(main_, SW_SHOWNORMAL);
    answerer_->Press(IDYES);
    answerer_->Press(IDYES);
    answerer_->Press(IDYES);
    answerer_->Press(IDOK);

    Command(main_, ID_EMERGENCY);

    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_BOX(seen[i], {kQuestions[i], BoxIcon::Question, main_});
    }
    EXPECT_BOX(seen[3], {kEmergencyDoneText, BoxIcon::Information, main_});

    EXPECT_EQ(normal.PriorityClass(), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(high.PriorityClass(), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(idle.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    // The main window lives in the test process, so this reads the program's own class; TearDown
    // sets it back to normal.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(REALTIME_PRIORITY_CLASS))
        << "the program itself stays on top";
    // The list shows the lowered classes: a cycle without enforcement ran.
    const auto rows = RowsFor(high.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].actual, "** BELOW_NORMAL_PRIORITY_CLASS");
    EXPECT_EQ(rows[0].requested, "HIGH_PRIORITY_CLASS");
    // One cycle counted and the countdown at 60 show that the command ran a refresh cycle itself.
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u);
    EXPECT_EQ(RefreshCountdown(), 60);
    EXPECT_FALSE(TimerWasRunning()) << "automatic cycles stay stopped";

    // Refresh brings the Rules and the timer back.
    Command(main_, ID_REFRESH);
    // The Rule is enforced again, and no further box was shown.
    EXPECT_EQ(high.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_TRUE(TimerWasRunning());
    EXPECT_EQ(answerer_->Seen().size(), 4u);
}

TEST_F(MainCommandsTest, HelpShowsItsText) {
    CreateMainWindow();
    answerer_->Press(IDOK);
    Command(main_, ID_HELP);
    EXPECT_BOXES(answerer_->Seen(), {{kHelpText, BoxIcon::Information, main_}});
}

// With nothing selected, the command warns and launches nothing.
TEST_F(MainCommandsTest, ExploreWithoutASelectedRowSaysSo) {
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    answerer_->Press(IDOK);
    Command(main_, ID_EXPLORE_SELECTED);
    EXPECT_BOXES(answerer_->Seen(), {{kNoSelectionText, BoxIcon::Warning, main_}});
    EXPECT_TRUE(gBrowsed.empty());
}

// A selected row whose path cannot be read counts as no selection: the file
// browser is not started on an empty or left-over path.
TEST_F(MainCommandsTest, ExploreOnARowWithoutTextSaysSo) {
    HelperProcess& helper = StartHelper("blank.exe");
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    // The row is found before it is emptied, since RowsFor matches on the path text.
    SelectRowWithoutText(RowsFor(helper.ReportedPath()).at(0).index);
    answerer_->Press(IDOK);
    Command(main_, ID_EXPLORE_SELECTED);
    ASSERT_EQ(answerer_->Seen().size(), 1u);
    EXPECT_EQ(answerer_->Seen()[0].text, kNoSelectionText);
    EXPECT_EQ(answerer_->Seen()[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(gBrowsed.empty());
}

TEST_F(MainCommandsTest, ExploreShowsTheSelectedProcessOrTheProgramItself) {
    // A name with blanks shows that the path is quoted in the /select parameters.
    HelperProcess& helper = StartHelper("with blanks in name.exe");
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    SelectRow(RowsFor(helper.ReportedPath())[0].index);

    Command(main_, ID_EXPLORE_SELECTED);
    ASSERT_EQ(gBrowsed.size(), 1u);
    EXPECT_EQ(gBrowsed[0], "/select,\"" + helper.ReportedPath() + "\"");

    // The tray menu's item, used while the list is hidden: the program's own
    // executable, whatever the list holds.
    ShowWindow(main_, SW_HIDE);
    // Hidden, so the list's selection plays no part; the expected path is the test executable,
    // which is the program here.
    Command(main_, ID_EXPLORE_PROGRAM_FOLDER);
    ASSERT_EQ(gBrowsed.size(), 2u);
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, sizeof(self));
    EXPECT_EQ(gBrowsed[1], std::string("/select,\"") + self + "\"");

    // The update check's identifier no longer explores anything.
    answerer_->Press(IDNO);
    // Answered No, so the question is shown with no owner, and neither the browser nor the opener
    // is used.
    Command(main_, ID_UPDATE_CHECK);
    EXPECT_EQ(gBrowsed.size(), 2u);
    EXPECT_TRUE(gOpened.empty());
    EXPECT_BOXES(answerer_->Seen(), {{kUpdateCheckQuestion, BoxIcon::Question, nullptr}});
}

// The program path must be absolute and must name an existing file.
TEST(FileBrowserProgram, IsExplorerInTheWindowsFolderByItsFullPath) {
    wchar_t program[MAX_PATH];
    ASSERT_TRUE(FileBrowserProgramPath(program, MAX_PATH));
    EXPECT_EQ(Ansi(program), WindowsExplorer());
    EXPECT_FALSE(PathIsRelativeW(program));
    EXPECT_NE(GetFileAttributesW(program), INVALID_FILE_ATTRIBUTES) << Ansi(program);
    // Too small a buffer gives no path rather than a cut one.
    wchar_t small[8];
    EXPECT_FALSE(FileBrowserProgramPath(small, 8));
}

// What the system's search for a program finds for `program`: a bare name
// is looked for in the current folder before the Windows folder.
std::string FoundProgram(const std::string& program) {
    char found[MAX_PATH] = {};
    // With no search path given, the system's own search order is used; found stays empty if
    // nothing matches.
    SearchPathA(nullptr, program.c_str(), nullptr, sizeof(found), found, nullptr);
    return found;
}

// Both Explore commands start the file browser by a name that cannot find a
// program of that name in the current folder, the DataFile's.
TEST_F(MainCommandsTest, TheFileBrowserIsNeverTakenFromTheCurrentFolder) {
    // The planted file only needs to exist for SearchPathA to find it, so two bytes are enough.
    const std::string planted = folder_->Path() + "\\Explorer.exe";
    ASSERT_TRUE(WriteFileBytes(planted, "MZ"));
    // Checks that the setup can catch a bare name: because the scratch folder is the current
    // folder, "Explorer.exe" alone reaches the planted copy.
    ASSERT_EQ(lstrcmpiA(FoundProgram("Explorer.exe").c_str(), planted.c_str()), 0)
        << "the copy beside the DataFile is what a bare name finds";
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    HelperProcess& helper = StartHelper("explored.exe");
    // The helper starts after creation, so a refresh is needed before its row exists.
    RefreshProcessList(main_);
    SelectRow(RowsFor(helper.ReportedPath())[0].index);

    Command(main_, ID_EXPLORE_SELECTED);
    Command(main_, ID_EXPLORE_PROGRAM_FOLDER);

    ASSERT_EQ(gBrowserPrograms.size(), 2u);
    for (const std::string& program : gBrowserPrograms) {
        // A full path passes through SearchPathA unchanged, so each recorded program must equal
        // the Windows folder's Explorer and never the planted copy.
        EXPECT_EQ(FoundProgram(program), WindowsExplorer()) << program;
    }
}

// The target is the scratch folder, which is the current folder, joined with the DataFile's name,
// and no box is shown.
TEST_F(MainCommandsTest, EditDataFileOpensTheDataFileTheProgramReads) {
    CreateMainWindow();
    Command(main_, ID_EDIT_DATAFILE);
    ASSERT_EQ(gOpened.size(), 1u);
    EXPECT_EQ(gOpened[0], folder_->Path() + "\\Velloran_DEVORA.dta.txt");
    EXPECT_TRUE(answerer_->Seen().empty());
}

// Update check and Visit site are answered No. The Donate dialog is closed with WM_CLOSE and the
// Links dialog with its OK button, each after its title and owner are noted.
TEST_F(MainCommandsTest, WebCommandsDonateAndLinksDialogsAreWired) {
    CreateMainWindow();
    answerer_->Press(IDNO);
    Command(main_, ID_UPDATE_CHECK);
    answerer_->Press(IDNO);
    Command(main_, ID_VISIT_SITE);
    std::string donateTitle;
    HWND donateOwner = nullptr;
    // Act is given the dialog's handle; the close is posted rather than sent, so the dialog
    // handles it in its own loop.
    answerer_->Act([&](HWND dialog) {
        donateTitle = WindowText(dialog);
        donateOwner = GetWindow(dialog, GW_OWNER);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    });
    Command(main_, ID_DONATE);
    std::string linksTitle;
    HWND linksOwner = nullptr;
    answerer_->Act([&](HWND dialog) {
        linksTitle = WindowText(dialog);
        linksOwner = GetWindow(dialog, GW_OWNER);
        PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    Command(main_, ID_LINKS);

    const auto& seen = answerer_->Seen();
    // Two question boxes plus the two dialogs, which the answerer counts as well.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].text, kUpdateCheckQuestion);
    EXPECT_EQ(seen[0].icon, BoxIcon::Question);
    EXPECT_EQ(seen[1].text, kVisitSiteQuestion);
    EXPECT_EQ(seen[1].owner, main_);
    EXPECT_EQ(donateTitle, "Velloran_DEVORA v1.0.2.7 - Donate");
    EXPECT_EQ(donateOwner, main_);
    EXPECT_EQ(linksTitle, "Velloran_DEVORA v1.0.2.7 - Links - OSTREVIN");
    EXPECT_EQ(linksOwner, main_);
    EXPECT_TRUE(gOpened.empty()) << "both questions were answered No";
    // A modal dialog disables its owner while it runs, so an enabled main window shows that both
    // dialogs ended.
    EXPECT_TRUE(IsWindowEnabled(main_));
}

// Paths with blanks and with characters outside ASCII come back unchanged, wrapped in quotes after
// /select,.
TEST(SelectInFolderParameters, QuoteThePath) {
    struct Case {
        const wchar_t* path;
        const wchar_t* expected;
    };
    const Case cases[] = {
        {L"C:\\Windows\\notepad.exe", L"/select,\"C:\\Windows\\notepad.exe\""},
        {L"C:\\Program Files\\My Tool\\tool.exe",
         L"/select,\"C:\\Program Files\\My Tool\\tool.exe\""},
        {L"C:\\\u65E5\u672C\u8A9E\\cjk.exe", L"/select,\"C:\\\u65E5\u672C\u8A9E\\cjk.exe\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Ansi(c.path));
        wchar_t parameters[1068];
        EXPECT_TRUE(FormatSelectInFolderParameters(c.path, parameters, 1068));
        EXPECT_EQ(std::wstring(parameters), c.expected);
    }
    // The longest path a row can hold still fits; a longer text is refused,
    // not cut.
    const std::wstring longest(1039, L'x');
    wchar_t parameters[1068];
    EXPECT_TRUE(FormatSelectInFolderParameters(longest.c_str(), parameters, 1068));
    // "/select," is 8 characters and the two quotes add 2, so 1039 + 10 = 1049, and the terminator
    // still fits in 1068. 1039 is the longest text that ListItemText's 1040-character buffer
    // returns.
    EXPECT_EQ(wcslen(parameters), 1039u + 10u);
    // 100 characters cannot hold the result, so the call fails.
    EXPECT_FALSE(FormatSelectInFolderParameters(longest.c_str(), parameters, 100));
}

TEST_F(MainCommandsTest, EditDataFileNamesTheDataFileOfTheCurrentFolder) {
    char path[4096];
    ASSERT_TRUE(DataFileFullPath(path, sizeof(path)));
    char current[MAX_PATH];
    GetCurrentDirectoryA(sizeof(current), current);
    // The DataFile path is the current folder joined with the name.
    EXPECT_EQ(std::string(path), std::string(current) + "\\Velloran_DEVORA.dta.txt");
    // The folder the readers use, not the executable's.
    char module[MAX_PATH];
    GetModuleFileNameA(nullptr, module, sizeof(module));
    // Cutting at the last backslash gives the executable's folder, which differs from the scratch
    // current folder, so the check can tell the two apart.
    EXPECT_NE(std::string(module).substr(0, std::string(module).rfind('\\')), std::string(current));
    char small[8];
    // Eight characters hold no full path, so the call fails.
    EXPECT_FALSE(DataFileFullPath(small, sizeof(small)));
}

}  // namespace

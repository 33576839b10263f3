// Programs at paths the ANSI code page (1252 here) cannot write: Japanese and
// Chinese folder names, which it shows as "???", and a Polish l with stroke,
// for which a look-alike "l" exists. Real processes under Wine; the test
// entry runs with a UTF-8 locale so that Wine can name such files on disk,
// while the programs' code page stays 1252 (see tests/ui/CMakeLists.txt).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <set>

#include "res/resource.h"
#include "rules/win32/process_wide_path.h"
#include "base/user_texts.h"
#include "ui/main_commands.h"
#include "ui/main_window_fixture.h"
#include "ui/refresh_cycle.h"
#include "support/wait_for.h"

namespace {

const wchar_t kJapanese[] = L"\u65E5\u672C\u8A9E\\cjk.exe";  // 日本語
const wchar_t kChinese[] = L"\u4E2D\u6587\u5B57\\cjk.exe";   // 中文字
const wchar_t kStroke[] = L"\u0142\\fit.exe";                // ł

// What the file browser is asked to show while one lives, instead of a browser.
std::vector<std::wstring> gBrowsed;
class BrowserCapture {
public:
    BrowserCapture()
        : previous_(SetFileBrowserLauncher(
              [](const wchar_t*, const wchar_t* parameters) { gBrowsed.push_back(parameters); })) {
        gBrowsed.clear();
    }
    ~BrowserCapture() { SetFileBrowserLauncher(previous_); }

private:
    FileBrowserLauncher previous_;
};

class WidePathTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 1252u) << "the cases are those of code page 1252";
        MainWindowTest::SetUp();
    }

    // A sleeper copy at `relative` inside the scratch folder, which may hold
    // any character.
    HelperProcess& StartWideHelper(const std::wstring& relative) {
        helpers_.push_back(
            std::make_unique<HelperProcess>(WidePath(folder_->Path()) + L"\\" + relative));
        EXPECT_TRUE(helpers_.back()->Running())
            << "no helper at " << helpers_.back()->Path()
            << ": Wine names such files only under a UTF-8 locale";
        return *helpers_.back();
    }

    // Set Priority on `path`'s row, as the list's menu runs it; answers the
    // one box expected.
    void SetPriorityOn(const std::string& path) {
        const auto rows = RowsFor(path);
        ASSERT_FALSE(rows.empty()) << path;
        SelectRow(rows[0].index);
        answerer_->Clear();
        answerer_->Press(IDOK);
        SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_SET_PRIORITY, 0), 0);
    }
};

TEST_F(WidePathTest, ARuleWrittenWithQuestionMarksReachesNeitherProgram) {
    HelperProcess& japanese = StartWideHelper(kJapanese);
    HelperProcess& chinese = StartWideHelper(kChinese);
    const std::string shown = folder_->Path() + "\\???\\cjk.exe";
    ASSERT_EQ(japanese.Path(), shown);
    ASSERT_EQ(chinese.Path(), shown);
    // What the ANSI calls report for both, and so what Set Priority wrote.
    WriteDataFile(shown + "\r\nHIGH_PRIORITY_CLASS\r\n");

    CreateMainWindow();                      // the first fill and enforcement pass
    RefreshCycleLeavingTimerStopped(main_);  // and a cycle, with the paths kept since
    EXPECT_EQ(japanese.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(chinese.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));

    // Both are listed, as well as the code page can show them, with no Rule.
    const auto rows = RowsFor(shown);
    ASSERT_EQ(rows.size(), 2u);
    for (const ListRow& row : rows) {
        EXPECT_EQ(row.fileName, "cjk.exe");
        EXPECT_EQ(row.actual, "*** NORMAL_PRIORITY_CLASS");
        EXPECT_EQ(row.requested, "");
    }
    EXPECT_TRUE(answerer_->Seen().empty());
}

TEST_F(WidePathTest, SetPriorityOnSuchAProgramSaysItsPathCannotBeStoredAndWritesNothing) {
    HelperProcess& japanese = StartWideHelper(kJapanese);
    const std::string before = "C:\\Tools\\x.exe\r\nIDLE_PRIORITY_CLASS\r\n";
    WriteDataFile(before);
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);

    SetPriorityOn(japanese.Path());

    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 1u) << "the box, and no dialog";
    EXPECT_BOX(seen[0], {kPathNotInCodePageText, BoxIcon::Warning, main_});
    EXPECT_EQ(DataFile(), before);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u) << "no cycle follows";
}

// Without the look-alike, "...\ł\fit.exe" is no "...\l\fit.exe": the Rule for
// the second reaches it even though the first started earlier and comes first
// in enumeration order.
TEST_F(WidePathTest, ALookAlikeLetterIsNoMatchAndCannotBeStored) {
    HelperProcess& stroke = StartWideHelper(kStroke);
    HelperProcess& plain = StartHelper("l\\fit.exe");
    ASSERT_EQ(stroke.Path(), folder_->Path() + "\\?\\fit.exe");
    const std::string rules = plain.Path() + "\r\nIDLE_PRIORITY_CLASS\r\n";
    WriteDataFile(rules);

    CreateMainWindow();
    EXPECT_EQ(plain.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    EXPECT_EQ(stroke.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    const auto rows = RowsFor(stroke.Path());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "");
    ASSERT_EQ(RowsFor(plain.Path()).size(), 1u);
    EXPECT_EQ(RowsFor(plain.Path())[0].requested, "IDLE_PRIORITY_CLASS");

    ShowWindow(main_, SW_SHOWNORMAL);
    SetPriorityOn(stroke.Path());
    ASSERT_EQ(answerer_->Seen().size(), 1u);
    EXPECT_BOX(answerer_->Seen()[0], {kPathNotInCodePageText, BoxIcon::Warning, main_});
    EXPECT_EQ(DataFile(), rules);
}

// The row shows '?' for what the code page lacks; Explore reads the path
// again from the row's process, in UTF-16, so the file browser gets the file
// itself, each of two rows the code page shows alike its own. A row whose
// process has ended has no path to show any more.
TEST_F(WidePathTest, ExploreShowsSuchAProgramByItsWholePath) {
    HelperProcess& japanese = StartWideHelper(kJapanese);
    HelperProcess& chinese = StartWideHelper(kChinese);
    const BrowserCapture browser;
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    const auto rows = RowsFor(japanese.Path());
    ASSERT_EQ(rows.size(), 2u);
    const std::wstring folder = WidePath(folder_->Path()) + L"\\";
    const std::wstring japaneseShown = L"/select,\"" + folder + kJapanese + L"\"";
    const std::wstring chineseShown = L"/select,\"" + folder + kChinese + L"\"";

    const auto exploreEachRow = [&] {
        for (const ListRow& row : rows) {
            SelectRow(row.index);
            SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_EXPLORE_SELECTED, 0), 0);
        }
    };
    exploreEachRow();
    EXPECT_EQ(std::set<std::wstring>(gBrowsed.begin(), gBrowsed.end()),
              (std::set<std::wstring>{japaneseShown, chineseShown}));
    EXPECT_EQ(gBrowsed.size(), 2u);
    EXPECT_TRUE(answerer_->Seen().empty());

    // The Chinese one ends, and with its last handle its id goes; its row
    // stays until the next refresh.
    const DWORD chineseId = chinese.Id();
    for (std::unique_ptr<HelperProcess>& helper : helpers_) {
        if (helper.get() == &chinese) {
            helper.reset();
        }
    }
    ASSERT_TRUE(WaitFor(
        [&] {
            HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, chineseId);
            if (process) {
                CloseHandle(process);
            }
            return process == nullptr;
        },
        10000))
        << "the id stays";
    gBrowsed.clear();
    answerer_->Press(IDOK);
    exploreEachRow();
    EXPECT_EQ(gBrowsed, std::vector<std::wstring>{japaneseShown});
    EXPECT_BOXES(answerer_->Seen(), {{kNoSelectionText, BoxIcon::Warning, main_}});
}

// The path is read again by the process's id, which another process may have
// taken since the list was filled: it counts only when it shows as the row
// does, and only for a path the code page cannot write. Never cut.
TEST_F(WidePathTest, AWidePathIsReadOnlyForTheProcessTheRowShows) {
    HelperProcess& japanese = StartWideHelper(kJapanese);
    HelperProcess& plain = StartHelper("plain.exe");
    wchar_t path[1040];
    ASSERT_TRUE(ReadWideProcessPath(japanese.Id(), japanese.Path().c_str(), path, 1040));
    EXPECT_EQ(std::wstring(path), WidePath(folder_->Path()) + L"\\" + kJapanese);

    const std::string otherRow = folder_->Path() + "\\???\\other.exe";
    EXPECT_FALSE(ReadWideProcessPath(japanese.Id(), otherRow.c_str(), path, 1040));
    EXPECT_FALSE(ReadWideProcessPath(plain.Id(), plain.Path().c_str(), path, 1040));
    EXPECT_FALSE(ReadWideProcessPath(japanese.Id(), japanese.Path().c_str(), path, 8));
    EXPECT_STREQ(path, L"");
}

}  // namespace

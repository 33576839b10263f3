// The referring page written and opened by the program, and the two web
// commands with their questions, in-process under Wine. Nothing is really
// opened: OpenRecorder stands in for the shell.
#include "web/web_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/shared_resources.h"
#include "base/user_texts.h"
#include "support/box_checks.h"
#include "tests/web/expected_web.h"
#include "tests/web/web_test_support.h"

namespace {

const std::string kPageName = kExpectedPageFileName;

// Every test works in folders a and b under its own scratch folder. TempVariables is declared
// first, so it is destroyed last.
class ReferringPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        gShared.instance = GetModuleHandleA(nullptr);
        folderA_ = scratch_.MakeFolder("a");
        folderB_ = scratch_.MakeFolder("b");
    }

    // TEMP and TMP unset, so each test names what it relies on.
    void ClearTempVariables() {
        // Passing nullptr unsets the variable, which is different from setting it empty.
        TempVariables::Set("TEMP", nullptr);
        TempVariables::Set("TMP", nullptr);
    }

    TempVariables savedVariables_;
    OpenRecorder recorder_;
    ScratchFolder scratch_;
    std::string folderA_;
    std::string folderB_;
};

TEST_F(ReferringPageTest, PageBytesAreTheThirtyLinesWithTextModeLineEnds) {
    ClearTempVariables();
    TempVariables::Set("TEMP", folderA_.c_str());
    OpenViaReferringPage(kExpectedUpdateCheck);

    const std::string pagePath = folderA_ + "\\" + kPageName;
    // Exactly one open, of the page path: folder, a single backslash, and the page name.
    ASSERT_EQ(recorder_.Opened(), std::vector<std::string>{pagePath});
    const std::string bytes = ReadFileBytes(pagePath);
    EXPECT_EQ(bytes, ExpectedPage(kExpectedUpdateCheck, "\r\n"));
    size_t lineEnds = 0;
    // The search resumes two bytes past each match, so each CRLF is counted once; 30 lines give
    // 29.
    for (size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", at + 2)) {
        ++lineEnds;
    }
    EXPECT_EQ(lineEnds, 29u);
    // The last seven bytes being "</html>" shows that nothing, not even a line end, follows the
    // last line.
    EXPECT_EQ(bytes.substr(bytes.size() - 7), "</html>") << "no line end after the last line";
}

TEST_F(ReferringPageTest, TempElseTmpWithLengthTestsOnBothElseTheAddressItself) {
    // What TEMP or TMP holds, resolved against this test's scratch folder.
    enum class Value {
        Unset,
        Empty,
        FolderA,
        FolderAWithBackslash,
        FolderB,
        AtLimit,
        TooLong,
        Missing,
        PageNameTaken
    };
    // Where the page lands; Address: no page, the address itself is opened.
    enum class Lands { InA, InB, InAtLimit, Address };
    struct Case {
        const char* name;
        Value temp;
        Value tmp;
        Lands lands;
    };
    const Case cases[] = {
        {"TEMP and TMP set", Value::FolderA, Value::FolderB, Lands::InA},
        {"TEMP unset, TMP set", Value::Unset, Value::FolderB, Lands::InB},
        {"TEMP empty, TMP set", Value::Empty, Value::FolderB, Lands::InB},
        {"TEMP set, TMP unset", Value::FolderA, Value::Unset, Lands::InA},
        {"both unset", Value::Unset, Value::Unset, Lands::Address},
        {"both empty", Value::Empty, Value::Empty, Lands::Address},
        {"trailing backslash, no second one", Value::FolderAWithBackslash, Value::Unset,
         Lands::InA},
        {"TEMP at the length limit", Value::AtLimit, Value::FolderB, Lands::InAtLimit},
        {"TEMP too long, TMP fits", Value::TooLong, Value::FolderB, Lands::Address},
        {"TEMP fits, TMP too long", Value::FolderA, Value::TooLong, Lands::Address},
        {"TEMP empty, TMP too long", Value::Empty, Value::TooLong, Lands::Address},
        {"TEMP names a missing folder", Value::Missing, Value::FolderB, Lands::Address},
        {"page name taken by a folder", Value::PageNameTaken, Value::FolderB, Lands::Address},
    };

    // A value, a backslash and the page name fill 259 characters at most.
    const size_t longest = 258 - kPageName.size();
    // MakeFolder adds a backslash and the name to the scratch path, so a name of longest - path -
    // 1 bytes makes the full path exactly longest. The asserts below confirm it.
    const std::string atLimit =
        scratch_.MakeFolder(std::string(longest - scratch_.Path().size() - 1, 'l'));
    const std::string tooLong =
        scratch_.MakeFolder(std::string(longest + 1 - scratch_.Path().size() - 1, 't'));
    ASSERT_EQ(atLimit.size(), longest);
    ASSERT_EQ(tooLong.size(), longest + 1);
    const std::string taken = scratch_.MakeFolder("taken");
    // A folder carrying the page's own name makes writing the page there fail, so the address is
    // opened instead.
    scratch_.MakeFolder("taken\\" + kPageName);

    // Unset and Empty both resolve to "" through default; set tells them apart by passing nullptr
    // for Unset.
    auto resolve = [&](Value value) -> std::string {
        switch (value) {
            case Value::FolderA:
                return folderA_;
            case Value::FolderAWithBackslash:
                return folderA_ + "\\";
            case Value::FolderB:
                return folderB_;
            case Value::AtLimit:
                return atLimit;
            case Value::TooLong:
                return tooLong;
            case Value::Missing:
                return scratch_.Path() + "\\missing";
            case Value::PageNameTaken:
                return taken;
            default:
                return "";
        }
    };
    auto set = [&](const char* name, Value value) {
        const std::string text = resolve(value);
        TempVariables::Set(name, value == Value::Unset ? nullptr : text.c_str());
        const std::string expected = value == Value::Unset ? "<unset>" : text;
        // This checks that the C runtime sees the value just set, so the code under test reads the
        // same thing; an unset variable reads as "<unset>".
        EXPECT_EQ(RuntimeVariable(name), expected) << name << " as the runtime sees it";
    };
    // These are all the folders a page could land in. Pages are deleted before each case and
    // checked after, so a page left by an earlier case cannot pass.
    const std::string pageFolders[] = {folderA_, folderB_, atLimit, tooLong};

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string& folder : pageFolders) {
            DeleteFileA((folder + "\\" + kPageName).c_str());
        }
        recorder_.Clear();
        set("TEMP", c.temp);
        set("TMP", c.tmp);

        OpenViaReferringPage(kExpectedDonation);

        // The address itself is the target unless the case names a folder.
        std::string expectedTarget = kExpectedDonation;
        if (c.lands == Lands::InA)
            expectedTarget = folderA_ + "\\" + kPageName;
        if (c.lands == Lands::InB)
            expectedTarget = folderB_ + "\\" + kPageName;
        if (c.lands == Lands::InAtLimit)
            expectedTarget = atLimit + "\\" + kPageName;
        EXPECT_EQ(recorder_.Opened(), std::vector<std::string>{expectedTarget});
        for (const std::string& folder : pageFolders) {
            const std::string page = folder + "\\" + kPageName;
            if (page == expectedTarget) {
                EXPECT_EQ(ReadFileBytes(page), ExpectedPage(kExpectedDonationInPage, "\r\n"));
            } else {
                // INVALID_FILE_ATTRIBUTES means nothing exists at that path.
                EXPECT_EQ(GetFileAttributesA(page.c_str()), INVALID_FILE_ATTRIBUTES)
                    << "unexpected page in " << folder;
            }
        }
    }
}

TEST_F(ReferringPageTest, SecondCallOverwritesTheSamePage) {
    ClearTempVariables();
    TempVariables::Set("TEMP", folderA_.c_str());
    OpenViaReferringPage(kExpectedDonation);
    // The software page address is shorter than the donation address, so any leftover bytes would
    // show.
    OpenViaReferringPage(kExpectedSoftwarePage);  // shorter: the rest must go

    const std::string pagePath = folderA_ + "\\" + kPageName;
    EXPECT_EQ(recorder_.Opened(), (std::vector<std::string>{pagePath, pagePath}));
    // The folder holds just the one page, so the second call wrote no second file.
    EXPECT_EQ(FolderEntries(folderA_), std::vector<std::string>{kPageName});
    EXPECT_EQ(ReadFileBytes(pagePath), ExpectedPage(kExpectedSoftwarePage, "\r\n"));
}

TEST_F(ReferringPageTest, AddressTooLongForThePageIsOpenedItself) {
    ClearTempVariables();
    TempVariables::Set("TEMP", folderA_.c_str());
    // The address is far too long for the page to hold twice, so no page is written and the
    // address itself is opened.
    const std::string address = "http://" + std::string(2100, 'a') + ".example/";
    OpenViaReferringPage(address.c_str());

    EXPECT_EQ(recorder_.Opened(), std::vector<std::string>{address});
    EXPECT_EQ(FolderEntries(folderA_), std::vector<std::string>{}) << "no cut page";
}

// The two commands: their questions, and what Yes and No lead to.
TEST_F(ReferringPageTest, CommandsAskFirstAndOpenOnlyOnYes) {
    // A real window is created so that the visit-site box can be checked for naming it as owner.
    HWND mainWindow = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200,
                                      nullptr, nullptr, gShared.instance, nullptr);
    ASSERT_TRUE(mainWindow);
    const std::string updateQuestion = kUpdateCheckQuestion;
    const std::string visitQuestion = kVisitSiteQuestion;
    struct Case {
        const char* name;
        bool visitSite;
        int answer;
    };
    const Case cases[] = {
        {"update check, Yes", false, IDYES},
        {"update check, No", false, IDNO},
        {"visit site, Yes", true, IDYES},
        {"visit site, No", true, IDNO},
    };
    ClearTempVariables();
    TempVariables::Set("TEMP", folderA_.c_str());
    const std::string pagePath = folderA_ + "\\" + kPageName;

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The page is deleted before each case, so a No case can prove that nothing was written.
        DeleteFileA(pagePath.c_str());
        recorder_.Clear();
        BoxAnswerer answerer;
        bool hasYesAndNo = false;
        // The action runs when the box appears. It notes that Yes and No both exist, then posts
        // the chosen button's id, which ends the box with that answer.
        answerer.Act([&](HWND box) {
            hasYesAndNo = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO);
            PostMessageA(box, WM_COMMAND, c.answer, 0);
        });

        if (c.visitSite) {
            RunVisitSite(mainWindow);
        } else {
            RunUpdateCheck();
        }

        ASSERT_EQ(answerer.Seen().size(), 1u);
        const SeenBox& box = answerer.Seen()[0];
        EXPECT_TRUE(box.answered);
        // The update check asks without an owner; the visit over the main window.
        EXPECT_BOX(box, {c.visitSite ? visitQuestion : updateQuestion, BoxIcon::Question,
                         c.visitSite ? mainWindow : nullptr});
        EXPECT_TRUE(hasYesAndNo);

        // On Yes, the page holds the address of the command run: the update check address or the
        // software page.
        if (c.answer == IDYES) {
            const char* address = c.visitSite ? kExpectedSoftwarePage : kExpectedUpdateCheck;
            EXPECT_EQ(recorder_.Opened(), std::vector<std::string>{pagePath});
            EXPECT_EQ(ReadFileBytes(pagePath), ExpectedPage(address, "\r\n"));
        } else {
            EXPECT_EQ(recorder_.Opened(), std::vector<std::string>{});
            // On No, the folder stays empty: not even the page was written.
            EXPECT_EQ(FolderEntries(folderA_), std::vector<std::string>{});
        }
    }
    // The window is destroyed only after every case, since each visit-site case uses it as owner.
    DestroyWindow(mainWindow);
}

}  // namespace

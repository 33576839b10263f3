// The program's shortcut file: real .lnk files written and read back through
// the shell, with the questions and errors answered and checked.
#include <gtest/gtest.h>

#include <string>

#include "base/product.h"
#include "base/user_texts.h"
#include "link_test_support.h"
#include "links/shortcut_operations.h"
#include "links/shortcut_path.h"
#include "support/formatted_text.h"

namespace {

// A link target that is not this program. Cases expect it to be read back unchanged but never
// counted as pointing here.
constexpr char kElsewhere[] = "C:\\windows\\notepad.exe";
// Copied into the target buffer before each read. A case can then tell a read that left the buffer
// alone from one that wrote something, even an empty string.
constexpr char kUnwritten[] = "unwritten";

// Each case passes a folder to BuildShortcutPath and compares the whole result. The file name
// follows exactly one backslash, whether or not the folder already ends in one, including a drive
// root.
TEST(ShortcutPath, FolderCutBackslashAndFileName) {
    struct Case {
        const char* name;
        std::string folder;
        std::string path;
    };
    // 3 + 497 = 500 characters. The last case expects only the first 475 to be kept before the
    // backslash and file name, so the result still fits kShortcutPathSize.
    const std::string longFolder = "C:\\" + std::string(497, 'f');
    const Case cases[] = {
        {"plain", "C:\\Folder", "C:\\Folder\\Velloran_DEVORA [Ostrevin].lnk"},
        {"ends in a backslash", "C:\\Folder\\", "C:\\Folder\\Velloran_DEVORA [Ostrevin].lnk"},
        {"drive root", "C:\\", "C:\\Velloran_DEVORA [Ostrevin].lnk"},
        {"500 characters cut to 475", longFolder,
         longFolder.substr(0, 475) + "\\Velloran_DEVORA [Ostrevin].lnk"},
    };
    for (const Case& c : cases) {
        char path[kShortcutPathSize];
        BuildShortcutPath(c.folder.c_str(), path, sizeof(path));
        EXPECT_EQ(std::string(path), c.path) << c.name;
    }
}

// The expected results keep everything before the last backslash, except that a drive root keeps
// its backslash. A path with no folder part, or only a leading backslash, gives an empty string.
TEST(ShortcutPath, WorkingDirectoryIsTheExecutablesFolder) {
    struct Case {
        const char* executable;
        const char* folder;
    };
    const Case cases[] = {
        {"C:\\Program Files\\Devora\\Velloran_DEVORA.exe", "C:\\Program Files\\Devora"},
        {"Z:\\a\\b.exe", "Z:\\a"},
        // "C:" alone would be the drive's current folder, not its root.
        {"C:\\Velloran_DEVORA.exe", "C:\\"},
        {"\\\\server\\share\\Velloran_DEVORA.exe", "\\\\server\\share"},
        {"Velloran_DEVORA.exe", ""},
        {"\\Velloran_DEVORA.exe", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        // Prefilled so the empty-result cases prove the function writes an empty string instead of
        // leaving the buffer untouched.
        char folder[kShortcutPathSize] = "not touched";
        WorkingDirectoryOf(c.executable, folder, sizeof(folder));
        EXPECT_STREQ(folder, c.folder) << "executable '" << c.executable << "'";
    }
}

// Each test gets a COM scope, a scratch folder with a "links" subfolder, the shortcut path inside
// it and this program's executable path. The owner window is the parent every expected message box
// must name.
class ShortcutTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetUpProgramState();
        // A hidden popup of the built-in STATIC class is enough to serve as an owner handle.
        // TearDown destroys it.
        owner_ = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        folder_ = scratch_.MakeFolder("links");
        shortcut_ = ShortcutIn(folder_);
        exe_ = ExecutablePathForTest();
    }
    void TearDown() override { DestroyWindow(owner_); }

    // com_ is declared first, so it is constructed before the other members and destroyed after
    // them.
    ComScope com_;
    ScratchFolder scratch_;
    HWND owner_ = nullptr;
    std::string folder_;
    std::string shortcut_;
    std::string exe_;
};

TEST_F(ShortcutTest, QueriesAnswerFromTheFileOnDisk) {
    char shortName[MAX_PATH] = {};
    // The short form of the program's path, if the volume provides one. It shows that only the
    // exact long path counts as pointing here.
    GetShortPathNameA(exe_.c_str(), shortName, sizeof(shortName));

    struct Case {
        const char* name;
        void (*prepare)(const std::string& shortcut, const std::string& target);
        std::string target;  // given to prepare
        bool loads;
        bool readsTarget;
        std::string readTarget;  // what ReadShortcutTarget leaves in the buffer
        bool pointsHere;
    };
    // Each case's prepare function decides what sits at the shortcut path: a real link, raw bytes,
    // a folder of the same name, or nothing.
    auto link = [](const std::string& shortcut, const std::string& target) {
        WriteLink(shortcut, target);
    };
    auto bytes = [](const std::string& shortcut, const std::string& content) {
        WriteFileBytes(shortcut, content);
    };
    auto folder = [](const std::string& shortcut, const std::string&) { MakeFolders(shortcut); };
    auto nothing = [](const std::string&, const std::string&) {};
    // A link naming no file still loads but reads no target, so the sentinel stays. The
    // capitalised path loads and reads back but does not point here, so that comparison is
    // case-sensitive.
    std::vector<Case> cases = {
        {"no file", nothing, "", false, false, kUnwritten, false},
        {"link to this program", link, exe_, true, true, exe_, true},
        {"link elsewhere", link, kElsewhere, true, true, kElsewhere, false},
        {"link to this program in capitals", link, AsciiUpper(exe_), true, true, AsciiUpper(exe_),
         false},
        {"link that names no file", link, "", true, false, kUnwritten, false},
        {"text file", bytes, "this is not a shortcut\r\n", false, false, kUnwritten, false},
        {"corrupt link header", bytes, std::string("\x4c\0\0\0\x01\x14\x02\0garbage", 16), false,
         false, kUnwritten, false},
        {"empty file", bytes, "", false, false, kUnwritten, false},
        {"folder of the shortcut's name", folder, "", false, false, kUnwritten, false},
    };
    // Added only when a short name exists and differs from the long path ignoring case. Otherwise
    // it would repeat the first link case with the opposite expectation.
    if (_stricmp(shortName, exe_.c_str()) != 0 && shortName[0] != '\0') {
        cases.push_back(
            {"link to this program's short name", link, shortName, true, true, shortName, false});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is removed and recreated before each case, so no file or folder from an
        // earlier case survives at the shortcut path.
        RemoveTree(folder_);
        MakeFolders(folder_);
        c.prepare(shortcut_, c.target);

        char target[kShortcutPathSize] = {};
        lstrcpynA(target, kUnwritten, sizeof(target));
        EXPECT_EQ(ShortcutLoads(shortcut_.c_str()), c.loads);
        EXPECT_EQ(ReadShortcutTarget(shortcut_.c_str(), target), c.readsTarget);
        EXPECT_EQ(std::string(target), c.readTarget);
        EXPECT_EQ(ShortcutPointsHere(shortcut_.c_str()), c.pointsHere);
    }
    // A folder that has gone answers false however good the file was.
    const std::string gone = scratch_.Path() + "\\gone\\Velloran_DEVORA [Ostrevin].lnk";
    // The gone folder was never created, so both queries must fail on the missing path itself.
    EXPECT_FALSE(ShortcutLoads(gone.c_str()));
    EXPECT_FALSE(ShortcutPointsHere(gone.c_str()));
}

// With nothing at the shortcut path, no box appears. The checks pin every field: target and icon
// are the executable, the working directory is its folder, arguments are empty, the description is
// the product title and the icon index is 0.
TEST_F(ShortcutTest, CreateInEmptyFolderWritesTheLinkWithoutAsking) {
    BoxAnswerer answerer;
    CreateShortcut(owner_, folder_.c_str());
    EXPECT_BOXES(answerer.Seen(), {}, "empty folder");

    LinkFields fields = ReadLinkFields(shortcut_);
    ASSERT_TRUE(fields.loaded);
    EXPECT_EQ(fields.target, exe_);
    EXPECT_EQ(fields.workingDirectory, exe_.substr(0, exe_.find_last_of('\\')));
    EXPECT_EQ(fields.arguments, "");
    EXPECT_EQ(fields.description, kProductTitle);
    EXPECT_EQ(fields.iconPath, exe_);
    EXPECT_EQ(fields.iconIndex, 0);
    EXPECT_TRUE(ShortcutPointsHere(shortcut_.c_str()));
}

// The changed description proves the existing link was actually rewritten, not just left in place.
TEST_F(ShortcutTest, CreateOverLinkToThisProgramRewritesItWithoutAsking) {
    WriteLink(shortcut_, exe_, "old description");
    BoxAnswerer answerer;
    CreateShortcut(owner_, folder_.c_str());
    EXPECT_BOXES(answerer.Seen(), {}, "link to this program");
    EXPECT_EQ(ReadLinkFields(shortcut_).description, kProductTitle);
}

// Any other existing link brings exactly one question box owned by the owner window. This includes
// a link to this program spelled in capitals and one naming no file. Yes replaces it with a fresh
// link; No leaves its target and description untouched.
TEST_F(ShortcutTest, CreateAsksBeforeReplacingAnyOtherLink) {
    auto linksTo = [&](const std::string& target) {
        // The question names both the shortcut path and the old target. A link with no readable
        // target gets a different question that names only the shortcut.
        return FormattedText(kOtherLinkQuestionFormat, shortcut_.c_str(), target.c_str());
    };
    const std::string unreadable = FormattedText(kUnreadableLinkQuestionFormat, shortcut_.c_str());
    struct Case {
        const char* name;
        std::string existingTarget;  // empty: a link that names no file
        int answer;
        std::string question;
    };
    const Case cases[] = {
        {"elsewhere, No", kElsewhere, IDNO, linksTo(kElsewhere)},
        {"elsewhere, Yes", kElsewhere, IDYES, linksTo(kElsewhere)},
        {"this program in capitals, No", AsciiUpper(exe_), IDNO, linksTo(AsciiUpper(exe_))},
        {"this program in capitals, Yes", AsciiUpper(exe_), IDYES, linksTo(AsciiUpper(exe_))},
        {"no readable target, No", "", IDNO, unreadable},
        {"no readable target, Yes", "", IDYES, unreadable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteLink(shortcut_, c.existingTarget, "written by the test");
        BoxAnswerer answerer;
        answerer.Press(c.answer);
        CreateShortcut(owner_, folder_.c_str());
        EXPECT_BOXES(answerer.Seen(), {{c.question, BoxIcon::Question, owner_}}, c.name);

        LinkFields fields = ReadLinkFields(shortcut_);
        ASSERT_TRUE(fields.loaded);
        if (c.answer == IDYES) {
            EXPECT_EQ(fields.target, exe_);
            EXPECT_EQ(fields.description, kProductTitle);
        } else {
            EXPECT_EQ(fields.target, c.existingTarget);
            EXPECT_EQ(fields.description, "written by the test");
        }
    }
}

// Files at the shortcut path that do not load as links are replaced silently, whatever their
// content.
TEST_F(ShortcutTest, CreateReplacesFileThatIsNotALinkWithoutAsking) {
    const std::pair<const char*, std::string> cases[] = {
        {"text file", "some notes of the user\r\n"},
        {"corrupt link header", std::string("\x4c\0\0\0\x01\x14\x02\0garbage", 16)},
        {"empty file", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        WriteFileBytes(shortcut_, c.second);
        BoxAnswerer answerer;
        CreateShortcut(owner_, folder_.c_str());
        EXPECT_BOXES(answerer.Seen(), {}, c.first);
        EXPECT_TRUE(ShortcutPointsHere(shortcut_.c_str()));
    }
}

// Two warnings appear in order: the not-a-folder text, then the general creation error. Nothing is
// made at the missing path.
TEST_F(ShortcutTest, CreateInMissingFolderWarnsAndFails) {
    const std::string missing = scratch_.Path() + "\\missing";
    BoxAnswerer answerer;
    CreateShortcut(owner_, missing.c_str());
    EXPECT_BOXES(answerer.Seen(),
                 {{FormattedText(kNotAFolderFormat, missing.c_str()), BoxIcon::Warning, owner_},
                  {kCreateLinkErrorText, BoxIcon::Warning, owner_}},
                 "missing folder");
    EXPECT_FALSE(FileExists(missing));
}

// Skips when the helper finds no folder that refuses new files. Otherwise exactly one warning
// appears and no shortcut is left behind.
TEST_F(ShortcutTest, CreateInUnwritableFolderReportsTheFailure) {
    const std::string folder = UnwritableFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "no folder on this machine refuses new files";
    }
    BoxAnswerer answerer;
    CreateShortcut(owner_, folder.c_str());
    EXPECT_BOXES(answerer.Seen(), {{kCreateLinkErrorText, BoxIcon::Warning, owner_}},
                 "unwritable folder");
    EXPECT_FALSE(FileExists(ShortcutIn(folder)));
}

// A shortcut the file functions cannot reach would be created and then never
// seen or deleted again: creation refuses it.
TEST_F(ShortcutTest, CreateRefusesShortcutPathBeyondMaxPath) {
    struct Case {
        size_t folderLength;
        bool created;
    };
    // sizeof counts the terminating zero, so subtracting one gives the characters of the file
    // name.
    const size_t nameLength = sizeof(kShortcutFileName) - 1;
    // The full path is folder, backslash and name. MAX_PATH - 2 - nameLength therefore gives 259
    // characters, leaving room for the terminating zero. One more character reaches MAX_PATH and
    // must be refused, as must the longer 240-character folder.
    const Case cases[] = {
        {MAX_PATH - 2 - nameLength, true},  // path of 259 characters
        {MAX_PATH - 1 - nameLength, false},
        {240, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("folder of " + std::to_string(c.folderLength) + " characters");
        // Each case gets a fresh ScratchFolder, so no shortcut from an earlier case can satisfy
        // this case's search.
        ScratchFolder scratch;
        const std::string folder = scratch.MakeFolderOfLength(c.folderLength);
        ASSERT_EQ(folder.size(), c.folderLength);
        BoxAnswerer answerer;
        CreateShortcut(owner_, folder.c_str());
        if (c.created) {
            EXPECT_BOXES(answerer.Seen(), {}, "created");
            EXPECT_TRUE(ShortcutPointsHere(ShortcutIn(folder).c_str()));
        } else {
            EXPECT_BOXES(answerer.Seen(), {{kCreateLinkErrorText, BoxIcon::Warning, owner_}},
                         "refused");
            // Searching for any .lnk proves the refusal wrote nothing, not even under another
            // name.
            WIN32_FIND_DATAA found;
            HANDLE search = FindFirstFileA((folder + "\\*.lnk").c_str(), &found);
            EXPECT_EQ(search, INVALID_HANDLE_VALUE) << "a shortcut was written anyway";
            // The search handle is closed only when one was actually opened.
            if (search != INVALID_HANDLE_VALUE) {
                FindClose(search);
            }
        }
    }
}

// This runs the trailing-backslash case end to end: the link lands at the same path as it does
// without the backslash.
TEST_F(ShortcutTest, CreateWithFolderEndingInBackslashAddsNoSecondOne) {
    BoxAnswerer answerer;
    CreateShortcut(owner_, (folder_ + "\\").c_str());
    EXPECT_BOXES(answerer.Seen(), {}, "folder with backslash");
    EXPECT_TRUE(ShortcutPointsHere(shortcut_.c_str()));
}

// An empty folder produces no box at all, not even the creation error.
TEST_F(ShortcutTest, CreateWithEmptyFolderDoesNothing) {
    BoxAnswerer answerer;
    CreateShortcut(owner_, "");
    EXPECT_BOXES(answerer.Seen(), {}, "empty folder");
}

// In each case, DeleteShortcut removes the file at the shortcut path, link or not, and shows no
// box.
TEST_F(ShortcutTest, DeleteRemovesWhateverHasTheNameAndReportsNothing) {
    struct Case {
        const char* name;
        std::string target;  // a link to it; "-" writes a text file instead
    };
    const Case cases[] = {
        {"link to this program", exe_},
        {"link elsewhere", kElsewhere},
        {"link that names no file", ""},
        {"text file", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // "-" selects raw text, because an empty target already means a link that names no file.
        if (c.target == "-") {
            WriteFileBytes(shortcut_, "not a link");
        } else {
            WriteLink(shortcut_, c.target);
        }
        ASSERT_TRUE(FileExists(shortcut_));
        BoxAnswerer answerer;
        DeleteShortcut(folder_.c_str());
        EXPECT_BOXES(answerer.Seen(), {}, c.name);
        EXPECT_FALSE(FileExists(shortcut_));
    }
    // One answerer covers the remaining calls, so the final check proves that none of them showed
    // a box: nothing there, a missing folder, an empty string and a trailing backslash.
    BoxAnswerer answerer;
    DeleteShortcut(folder_.c_str());  // nothing there
    DeleteShortcut((scratch_.Path() + "\\missing").c_str());
    DeleteShortcut("");
    // A link is written again so the trailing-backslash call has something to delete, and the
    // check shows it found it.
    WriteLink(shortcut_, exe_);
    DeleteShortcut((folder_ + "\\").c_str());
    EXPECT_FALSE(FileExists(shortcut_));
    EXPECT_BOXES(answerer.Seen(), {}, "nothing to delete");
}

}  // namespace

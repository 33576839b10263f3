// The Win32 entry points of the rules engine: ModuleFolder, AppendRule and
// CompressAndRepairDataFile with their real message boxes, and the bare file
// names in the current folder, locked files included.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "rules/win32/append_rule.h"
#include "base/user_texts.h"
#include "rules/win32/compress_repair.h"
#include "rules/data_file.h"
#include "rules/win32/enforcement.h"
#include "win/executable_path.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"
#include "support/box_checks.h"
#include "support/current_folder.h"
#include "support/file_holder.h"
#include "support/formatted_text.h"

namespace {

// The warning for a DataSwap that cannot be opened for writing; only the locked-DataSwap test
// expects it.
const std::string kCannotWrite =
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DataSwap.txt", "writing");
// The warning for a DataFile that cannot be opened for reading: the loud run with no DataFile, a
// holder that shares nothing, and a folder in the DataFile's place all expect it.
const std::string kCannotRead =
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DEVORA.dta.txt", "reading");

// Each test gets its own scratch folder and an owner window, and a BoxAnswerer collects every box
// shown. folder_ is declared before inFolder_, so the folder exists before inFolder_ takes its
// path, and inFolder_ is destroyed before the folder is.
class RulesWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        // A hidden popup window, so the checks can confirm that each box was shown with owner_ as
        // its owner; if it cannot be made, the ASSERT stops the test before anything runs.
        owner_ = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    // Destroys the window made in SetUp, so no window outlives its test.
    void TearDown() override { DestroyWindow(owner_); }

    NamedScratchFolder folder_{"win32"};
    CurrentFolder inFolder_{folder_.Path()};
    HWND owner_ = nullptr;
    BoxAnswerer answerer_;
};

// Works out the expected folder from the executable's own path, cut just after the last backslash,
// so the backslash is part of it.
TEST(ModuleFolder, IsTheExecutablesFolderWithItsBackslash) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string expected(path, strrchr(path, '\\') + 1);
    char folder[kModuleFolderLength];
    // Every byte starts as 'x', so the loop below proves that ModuleFolder zeroes the whole buffer
    // after the folder, not just one terminator.
    memset(folder, 'x', sizeof(folder));
    ModuleFolder(folder);
    EXPECT_EQ(std::string(folder), expected);
    for (size_t i = expected.size(); i < sizeof(folder); ++i) {
        ASSERT_EQ(folder[i], '\0') << "byte " << i;
    }
    // The folder must really hold this test executable, which rules out a folder that only looks
    // right as text.
    EXPECT_NE(GetFileAttributesA((expected + "rules_win_tests.exe").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

// AppendRule stays silent on success and on a blank path, and shows a warning only when the
// DataFile cannot be opened.
TEST_F(RulesWin32Test, AppendRuleWritesTheRuleAndReportsOnlyFailures) {
    // The blanks and the newline around the path are trimmed: " C:\Tools\game.exe \n" is written
    // as "C:\Tools\game.exe" followed by CRLF.
    char path[64] = " C:\\Tools\\game.exe \n";
    char className[64] = "HIGH_PRIORITY_CLASS";
    AppendRule(owner_, path, className);
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "written");
    EXPECT_EQ(ReadFileBytes(kDataFileName), "C:\\Tools\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n");

    // A path of blanks only shows no box, and the check after the block shows that nothing was
    // appended either.
    char blank[8] = "  ";
    AppendRule(owner_, blank, className);
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "blank path");

    {
        // A holder that shares nothing keeps AppendRule from opening the DataFile for as long as
        // the holder is in scope.
        FileHolder editor(kDataFileName, GENERIC_READ | GENERIC_WRITE, 0);  // cannot be opened
        ASSERT_TRUE(editor.Held());
        char again[64] = "C:\\b.exe";
        AppendRule(owner_, again, className);
        EXPECT_BOXES(answerer_.TakeSeen(), {{kAppendFailedText, BoxIcon::Warning, owner_}},
                     "locked");
    }
    // Neither the blank path nor the locked attempt added any bytes.
    EXPECT_EQ(ReadFileBytes(kDataFileName), "C:\\Tools\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n");
}

// A quiet run hides the "done" box and the missing-DataFile warning, but it still shows the notice
// that "FAST" was corrected.
TEST_F(RulesWin32Test, CompressAndRepairShowsItsMessagesLoudAndQuiet) {
    struct {
        const char* name;
        const char* content;
        bool quiet;
        std::vector<ExpectedBox> boxes;
    } cases[] = {
        {"loud",
         "a\nHIGH_PRIORITY_CLASS\n",
         false,
         {{kCompactionDoneText, BoxIcon::Information, owner_}}},
        {"quiet", "a\nHIGH_PRIORITY_CLASS\n", true, {}},
        {"corrected, loud",
         "a\nFAST\n",
         false,
         {{kCompactionCorrectedText, BoxIcon::Information, owner_}}},
        {"corrected, quiet",
         "a\nFAST\n",
         true,
         {{kCompactionCorrectedText, BoxIcon::Information, owner_}}},
        {"no DataFile, loud", nullptr, false, {{kCannotRead, BoxIcon::Warning, owner_}}},
        {"no DataFile, quiet", nullptr, true, {}},
    };
    for (const auto& c : cases) {
        DeleteFileA(kDataFileName);
        DeleteFileA(kDataSwapName);
        if (c.content) {
            WriteFileBytes(kDataFileName, c.content);
        }
        CompressAndRepairDataFile(owner_, c.quiet);
        EXPECT_BOXES(answerer_.TakeSeen(), c.boxes, c.name);
        // A DataSwap is written whenever there was a DataFile to read, and never when there was
        // none.
        EXPECT_EQ(FileExists(kDataSwapName), c.content != nullptr) << c.name;
    }
}

// When the holder shares reading only, the compacted DataSwap is still written but the swap fails.
// Of the two Rules for "a" only the later one, IDLE, remains, with its path upper-cased and CRLF
// line ends.
TEST_F(RulesWin32Test, ADataFileLockedAgainstWritingKeepsItsContent) {
    const std::string before = "a\nHIGH_PRIORITY_CLASS\na\nIDLE_PRIORITY_CLASS\n";
    WriteFileBytes(kDataFileName, before);
    {
        // A reader that lets others read only: readable, not replaceable.
        FileHolder editor(kDataFileName, GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(editor.Held());
        CompressAndRepairDataFile(owner_, false);
        EXPECT_BOXES(answerer_.TakeSeen(),
                     {{kSwapFailedText, BoxIcon::Warning, owner_},
                      {kCompactionDoneText, BoxIcon::Information, owner_}},
                     "loud");
        // The quiet run hides both the swap warning and the "done" box.
        CompressAndRepairDataFile(owner_, true);
        EXPECT_BOXES(answerer_.TakeSeen(), {}, "quiet");
    }
    EXPECT_EQ(ReadFileBytes(kDataFileName), before);
    EXPECT_EQ(ReadFileBytes(kDataSwapName), "A\r\nIDLE_PRIORITY_CLASS\r\n");
}

TEST_F(RulesWin32Test, TheDataFileIsReplacedByAWholeCopyOrNotAtAll) {
    // Another program reading the DataFile without letting it be deleted:
    // replacing it fails whatever else that program shares, and the DataFile
    // keeps every byte. Without any sharing it cannot even be read. (Writers
    // and readers that share deletion: rules_replacement_tests.)
    const std::string before = "a\nHIGH_PRIORITY_CLASS\na\nIDLE_PRIORITY_CLASS\n";
    const std::string compacted = "A\r\nIDLE_PRIORITY_CLASS\r\n";
    // With no sharing the DataFile cannot even be read, so no DataSwap is checked for that case;
    // in the other two cases the swap fails after the DataSwap is written.
    const struct {
        const char* name;
        DWORD share;
        std::vector<ExpectedBox> boxes;
    } cases[] = {
        {"no sharing", 0, {{kCannotRead, BoxIcon::Warning, owner_}}},
        {"shared for reading",
         FILE_SHARE_READ,
         {{kSwapFailedText, BoxIcon::Warning, owner_},
          {kCompactionDoneText, BoxIcon::Information, owner_}}},
        {"shared for reading and writing",
         FILE_SHARE_READ | FILE_SHARE_WRITE,
         {{kSwapFailedText, BoxIcon::Warning, owner_},
          {kCompactionDoneText, BoxIcon::Information, owner_}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(kDataFileName, before);
        DeleteFileA(kDataSwapName);
        {
            FileHolder editor(kDataFileName, GENERIC_READ, c.share);
            ASSERT_TRUE(editor.Held());
            CompressAndRepairDataFile(owner_, false);
            EXPECT_BOXES(answerer_.TakeSeen(), c.boxes);
        }
        EXPECT_EQ(ReadFileBytes(kDataFileName), before);
        // A failed replacement leaves no ".new" copy behind.
        EXPECT_FALSE(FileExists(std::string(kDataFileName) + ".new"));
        if (c.share != 0) {
            EXPECT_EQ(ReadFileBytes(kDataSwapName), compacted);
        }
    }

    // Free again: a copy left beside it by a run that was killed is
    // overwritten, and the DataSwap keeps the compacted content.
    WriteFileBytes(std::string(kDataFileName) + ".new", "torn by a kill");
    // With no holder, the replacement overwrites the leftover ".new" and then renames it over the
    // DataFile, so both files end up holding the compacted content.
    CompressAndRepairDataFile(owner_, false);
    EXPECT_BOXES(answerer_.TakeSeen(), {{kCompactionDoneText, BoxIcon::Information, owner_}},
                 "free");
    EXPECT_EQ(ReadFileBytes(kDataFileName), compacted);
    EXPECT_EQ(ReadFileBytes(kDataSwapName), compacted);
    EXPECT_FALSE(FileExists(std::string(kDataFileName) + ".new"));
}

// A folder in the DataFile's place makes both compaction and AppendRule report failure, while the
// folder's contents survive and no DataSwap is made.
TEST_F(RulesWin32Test, AFolderInTheDataFilesPlaceIsReportedAndKept) {
    ASSERT_TRUE(CreateDirectoryA(kDataFileName, nullptr));
    WriteFileBytes(std::string(kDataFileName) + "\\inside.txt", "kept");
    CompressAndRepairDataFile(owner_, false);
    EXPECT_BOXES(answerer_.TakeSeen(), {{kCannotRead, BoxIcon::Warning, owner_}}, "compaction");
    char path[64] = "C:\\a.exe";
    char className[64] = "HIGH_PRIORITY_CLASS";
    AppendRule(owner_, path, className);
    EXPECT_BOXES(answerer_.TakeSeen(), {{kAppendFailedText, BoxIcon::Warning, owner_}}, "append");
    EXPECT_EQ(ReadFileBytes(std::string(kDataFileName) + "\\inside.txt"), "kept");
    EXPECT_FALSE(FileExists(kDataSwapName));
}

TEST_F(RulesWin32Test, ContentNoReaderSeesIsReportedNeverOverwritten) {
    // Text behind a Ctrl-Z: AppendRule says the Rule was not recorded, and
    // Compress & Repair names the mark, not a file that would not open.
    const std::string hidden =
        "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n\x1a"
        "C:\\B.EXE\r\nHIGH_PRIORITY_CLASS\r\n";
    WriteFileBytes(kDataFileName, hidden);
    char path[64] = "C:\\c.exe";
    char className[64] = "HIGH_PRIORITY_CLASS";
    // AppendRule does not add a Rule that text mode would hide behind the mark; it warns instead.
    AppendRule(owner_, path, className);
    EXPECT_BOXES(answerer_.TakeSeen(), {{kRuleHiddenByEndOfFileMarkText, BoxIcon::Warning, owner_}},
                 "append");
    // Compaction names the Ctrl-Z as its reason for refusing and makes no changes.
    CompressAndRepairDataFile(owner_, false);
    EXPECT_BOXES(answerer_.TakeSeen(),
                 {{FormattedText(kRefusalFormat, "Velloran_DEVORA.dta.txt",
                                 kRefusalTextAfterEndOfFileMark, kNoChangesSuffix),
                   BoxIcon::Warning, owner_}},
                 "compaction");
    // A quiet run shows nothing for this refusal.
    CompressAndRepairDataFile(owner_, true);
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "quiet compaction");
    // Neither call changed a byte, including the text behind the mark.
    EXPECT_EQ(ReadFileBytes(kDataFileName), hidden);
}

// "NULL" is not a class name, so compaction would correct it. Because the DataSwap cannot be
// written, though, the loud run stops at that warning, with no "done" box and with the DataFile
// left as it was.
TEST_F(RulesWin32Test, ALockedDataSwapIsReportedAndTheDataFileKept) {
    const std::string before = "a\r\nHIGH_PRIORITY_CLASS\r\na\r\nNULL\r\n";
    WriteFileBytes(kDataFileName, before);
    {
        FileHolder editor(kDataSwapName, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(editor.Held());
        CompressAndRepairDataFile(owner_, false);
        EXPECT_BOXES(answerer_.TakeSeen(), {{kCannotWrite, BoxIcon::Warning, owner_}}, "loud");
        CompressAndRepairDataFile(owner_, true);
        EXPECT_BOXES(answerer_.TakeSeen(), {}, "quiet");
    }
    EXPECT_EQ(ReadFileBytes(kDataFileName), before);
}

TEST_F(RulesWin32Test, ALockedDataFileStopsEnforcementSilently) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    WriteFileBytes(kDataFileName, std::string(path) + "\nIDLE_PRIORITY_CLASS\nC:\\x.exe\nFAST\n");
    // Setting NORMAL first gives a known starting point, so any change made by the pass would show
    // at the end.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    {
        FileHolder editor(kDataFileName, GENERIC_READ | GENERIC_WRITE, 0);
        ASSERT_TRUE(editor.Held());
        // The DataFile names this executable, so if the pass had read it, this process's class
        // would have changed.
        ApplyRequestedPriorities(owner_);
    }
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "locked");
    // Not even the program itself was raised: the pass never started.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}

}  // namespace

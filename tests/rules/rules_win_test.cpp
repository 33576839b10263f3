// The Win32 entry points of the rules engine: ModuleFolder, AppendRule and
// CompressAndRepairDataFile with their real message boxes, and the bare file
// names in the current folder, locked files included.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "rules/win32/append_rule.h"
#include "rules/win32/compress_repair.h"
#include "rules/data_file.h"
#include "rules/win32/enforcement.h"
#include "win/executable_path.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"
#include "support/box_checks.h"
#include "support/current_folder.h"

namespace {

const char kAppendError[] = "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'.";
const char kDone[] = "Compress & Repair DataFile - DONE.";
const char kCorrected[] =
    "Compress & Repair DataFile - DONE.\n\nNOTE: Error(s) were corrected. Some applications may "
    "not have there priorities altered.";
const char kSwapFailed[] =
    "ERROR(S): Failed to swap compressed datafile back.\n\nNO CHANGES HAVE BEEN MADE.";
const char kCannotWrite[] = "ERROR(S: Could not open datafile 'Velloran_DataSwap.txt' for writing.";
const char kCannotRead[] =
    "ERROR(S: Could not open datafile 'Velloran_DEVORA.dta.txt' for reading.";

// Another program holding the file open with the given sharing.
class FileHolder {
public:
    FileHolder(const char* name, DWORD share)
        : handle_(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, share, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~FileHolder() {
        if (handle_ != INVALID_HANDLE_VALUE) {
            CloseHandle(handle_);
        }
    }
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle_;
};

class RulesWin32Test : public ::testing::Test {
protected:
    void SetUp() override {
        owner_ = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(owner_, nullptr);
    }
    void TearDown() override { DestroyWindow(owner_); }

    NamedScratchFolder folder_{"win32"};
    CurrentFolder inFolder_{folder_.Path()};
    HWND owner_ = nullptr;
    BoxAnswerer answerer_;
};

TEST(ModuleFolder, IsTheExecutablesFolderWithItsBackslash) {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    std::string expected(path, strrchr(path, '\\') + 1);
    char folder[kModuleFolderLength];
    memset(folder, 'x', sizeof(folder));
    ModuleFolder(folder);
    EXPECT_EQ(std::string(folder), expected);
    for (size_t i = expected.size(); i < sizeof(folder); ++i) {
        ASSERT_EQ(folder[i], '\0') << "byte " << i;
    }
    EXPECT_NE(GetFileAttributesA((expected + "rules_win_tests.exe").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(RulesWin32Test, AppendRuleWritesTheRuleAndReportsOnlyFailures) {
    char path[64] = " C:\\Tools\\game.exe \n";
    char className[64] = "HIGH_PRIORITY_CLASS";
    AppendRule(owner_, path, className);
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "written");
    EXPECT_EQ(ReadFileBytes(kDataFileName), "C:\\Tools\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n");

    char blank[8] = "  ";
    AppendRule(owner_, blank, className);
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "blank path");

    {
        FileHolder editor(kDataFileName, 0);  // no sharing: cannot be opened
        ASSERT_TRUE(editor.Held());
        char again[64] = "C:\\b.exe";
        AppendRule(owner_, again, className);
        EXPECT_BOXES(answerer_.TakeSeen(), {{kAppendError, BoxIcon::Warning, owner_}}, "locked");
    }
    EXPECT_EQ(ReadFileBytes(kDataFileName), "C:\\Tools\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n");
}

TEST_F(RulesWin32Test, CompressAndRepairShowsItsMessagesLoudAndQuiet) {
    struct {
        const char* name;
        const char* content;
        bool quiet;
        std::vector<ExpectedBox> boxes;
    } cases[] = {
        {"loud", "a\nHIGH_PRIORITY_CLASS\n", false, {{kDone, BoxIcon::Information, owner_}}},
        {"quiet", "a\nHIGH_PRIORITY_CLASS\n", true, {}},
        {"corrected, loud", "a\nFAST\n", false, {{kCorrected, BoxIcon::Information, owner_}}},
        {"corrected, quiet", "a\nFAST\n", true, {{kCorrected, BoxIcon::Information, owner_}}},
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
        EXPECT_EQ(FileExists(kDataSwapName), c.content != nullptr) << c.name;
    }
}

TEST_F(RulesWin32Test, ADataFileLockedAgainstWritingKeepsItsContent) {
    const std::string before = "a\nHIGH_PRIORITY_CLASS\na\nIDLE_PRIORITY_CLASS\n";
    WriteFileBytes(kDataFileName, before);
    {
        FileHolder editor(kDataFileName, FILE_SHARE_READ);  // readable, not replaceable
        ASSERT_TRUE(editor.Held());
        CompressAndRepairDataFile(owner_, false);
        EXPECT_BOXES(
            answerer_.TakeSeen(),
            {{kSwapFailed, BoxIcon::Warning, owner_}, {kDone, BoxIcon::Information, owner_}},
            "loud");
        CompressAndRepairDataFile(owner_, true);
        EXPECT_BOXES(answerer_.TakeSeen(), {}, "quiet");
    }
    EXPECT_EQ(ReadFileBytes(kDataFileName), before);
    EXPECT_EQ(ReadFileBytes(kDataSwapName), "A\r\nIDLE_PRIORITY_CLASS\r\n");
}

TEST_F(RulesWin32Test, ALockedDataSwapIsReportedAndTheDataFileKept) {
    const std::string before = "a\r\nHIGH_PRIORITY_CLASS\r\na\r\nNULL\r\n";
    WriteFileBytes(kDataFileName, before);
    {
        FileHolder editor(kDataSwapName, 0);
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
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    {
        FileHolder editor(kDataFileName, 0);
        ASSERT_TRUE(editor.Held());
        ApplyRequestedPriorities(owner_);
    }
    EXPECT_BOXES(answerer_.TakeSeen(), {}, "locked");
    // Not even the program itself was raised: the pass never started.
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
}

}  // namespace

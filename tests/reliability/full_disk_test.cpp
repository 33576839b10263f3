// A disk that fills up and a folder the program cannot write, both real:
// with_small_drives.sh mounts a filesystem image of 384 KB and a read-only
// folder and maps them as drives (root only; without them these tests skip).
// Every failure has its message, and no Rule is lost.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/shutdown.h"
#include "base/user_texts.h"
#include "rules/win32/append_rule.h"
#include "rules/win32/compress_repair.h"
#include "support/box_answerer.h"
#include "support/file_bytes.h"
#include "support/formatted_text.h"

namespace {

constexpr char kDataFile[] = "Velloran_DEVORA.dta.txt";
constexpr char kDataSwap[] = "Velloran_DataSwap.txt";
constexpr char kOld[] = "Velloran_DEVORA.dta.txt.old";
constexpr char kOldOld[] = "Velloran_DEVORA.dta.txt.old.old";
const std::string kBeside = ".new";

const std::string kCannotWriteSwap =
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DataSwap.txt", "writing");

// Runs in `folder` while it lives.
class InFolder {
public:
    explicit InFolder(const std::string& folder) {
        GetCurrentDirectoryA(sizeof(previous_), previous_);
        entered_ = SetCurrentDirectoryA(folder.c_str()) != FALSE;
    }
    ~InFolder() { SetCurrentDirectoryA(previous_); }
    bool Entered() const { return entered_; }

private:
    char previous_[MAX_PATH] = {};
    bool entered_ = false;
};

std::vector<std::string> Texts(BoxAnswerer& answerer) {
    std::vector<std::string> texts;
    for (const SeenBox& box : answerer.Seen()) {
        texts.push_back(box.text);
    }
    answerer.Clear();
    return texts;
}

uint64_t FreeBytes() {
    ULARGE_INTEGER free = {};
    GetDiskFreeSpaceExA(".", &free, nullptr, nullptr);
    return free.QuadPart;
}

// Takes the free space of the drive, and gives back as much as asked.
class Filler {
public:
    Filler()
        : file_(CreateFileA("filler.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) {
        const std::string block(1024, 'f');
        DWORD written = 0;
        while (
            WriteFile(file_, block.data(), static_cast<DWORD>(block.size()), &written, nullptr) &&
            written == block.size()) {
            size_ += written;
        }
        size_ += written;
        FlushFileBuffers(file_);
    }
    ~Filler() {
        CloseHandle(file_);
        DeleteFileA("filler.bin");
    }
    Filler(const Filler&) = delete;
    Filler& operator=(const Filler&) = delete;

    // Shrinks the filler until about `bytes` are free.
    void Leave(uint64_t bytes) {
        const uint64_t free = FreeBytes();
        if (free >= bytes) {
            return;
        }
        const uint64_t cut = bytes - free;
        size_ = size_ > cut ? size_ - cut : 0;
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size_);
        SetFilePointerEx(file_, end, nullptr, FILE_BEGIN);
        SetEndOfFile(file_);
        FlushFileBuffers(file_);
    }

private:
    HANDLE file_;
    uint64_t size_ = 0;
};

// About 40 KB of Rules, compacted about 10 KB, filling whole blocks of the
// drive: an append needs a new one.
std::string SomeRules() {
    std::string content;
    char rule[128];
    for (int i = 0; i < 800; ++i) {
        snprintf(rule, sizeof(rule), "C:\\Tools\\program%03d.exe\r\n%s\r\n", i % 200,
                 i % 2 ? "HIGH_PRIORITY_CLASS" : "IDLE_PRIORITY_CLASS");
        content += rule;
    }
    const size_t blanks = 1024 - (content.size() + 2) % 1024;
    return content + std::string(blanks % 1024, ' ') + "\r\n";
}

class SmallDrives : public ::testing::Test {
protected:
    void SetUp() override {
        const char* small = getenv("DEVORA_SMALL_DRIVE");
        const char* readOnly = getenv("DEVORA_READONLY_DRIVE");
        if (!small || !readOnly) {
            GTEST_SKIP() << "no small drives: run through CTest as root (with_small_drives.sh)";
        }
        small_ = small;
        readOnly_ = readOnly;
    }

    std::string small_;
    std::string readOnly_;
    BoxAnswerer answerer_;
};

TEST_F(SmallDrives, AFullDiskLosesNoRule) {
    InFolder in(small_);
    ASSERT_TRUE(in.Entered());
    const std::string rules = SomeRules();
    ASSERT_TRUE(WriteFileBytes(kDataFile, rules));
    ASSERT_TRUE(WriteFileBytes(kOld, "C:\\OLD.EXE\r\nNULL\r\n"));
    {
        Filler filler;
        ASSERT_LT(FreeBytes(), 1024u) << "the drive is full";

        char path[] = "C:\\Tools\\new.exe";
        char className[] = "HIGH_PRIORITY_CLASS";
        AppendRule(nullptr, path, className);
        EXPECT_EQ(Texts(answerer_), std::vector<std::string>{kAppendFailedText});
        EXPECT_EQ(ReadFileBytes(kDataFile), rules) << "append";

        // The DataSwap cannot be written in full.
        CompressAndRepairDataFile(nullptr, false);
        EXPECT_EQ(Texts(answerer_), std::vector<std::string>{kCannotWriteSwap});
        CompressAndRepairDataFile(nullptr, true);
        EXPECT_EQ(Texts(answerer_), std::vector<std::string>{});
        EXPECT_EQ(ReadFileBytes(kDataFile), rules) << "compaction";

        // Room for the DataSwap, not for the copy beside the DataFile: the
        // DataFile stays, whole, and the DataSwap holds the compacted Rules.
        DeleteFileA(kDataSwap);
        filler.Leave(15 * 1024);
        CompressAndRepairDataFile(nullptr, false);
        EXPECT_EQ(Texts(answerer_),
                  (std::vector<std::string>{kSwapFailedText, kCompactionDoneText}));
        EXPECT_EQ(ReadFileBytes(kDataFile), rules) << "replacement";
        EXPECT_FALSE(FileExists(kDataFile + kBeside));
        const std::string compacted = ReadFileBytes(kDataSwap);
        EXPECT_GT(compacted.size(), 8000u);
        EXPECT_LT(compacted.size(), 15000u);

        // Exit on a full disk: the backups stay as they were.
        WriteFileBytes("room.bin", std::string(static_cast<size_t>(FreeBytes()), 'r'));
        RotateDataFileBackups();
        EXPECT_EQ(ReadFileBytes(kOld), "C:\\OLD.EXE\r\nNULL\r\n");
        EXPECT_FALSE(FileExists(kOldOld) && ReadFileBytes(kOldOld).empty());
        EXPECT_FALSE(FileExists(kOld + kBeside));
        EXPECT_FALSE(FileExists(kOldOld + kBeside));
        DeleteFileA("room.bin");
    }
    // With room again everything works.
    CompressAndRepairDataFile(nullptr, false);
    EXPECT_EQ(Texts(answerer_), std::vector<std::string>{kCompactionDoneText});
    EXPECT_EQ(ReadFileBytes(kDataFile), ReadFileBytes(kDataSwap));
    RotateDataFileBackups();
    EXPECT_EQ(ReadFileBytes(kOld), ReadFileBytes(kDataFile));
    EXPECT_EQ(ReadFileBytes(kOldOld), "C:\\OLD.EXE\r\nNULL\r\n");
    for (const char* name : {kDataFile, kDataSwap, kOld, kOldOld}) {
        DeleteFileA(name);
    }
}

TEST_F(SmallDrives, AFolderThatCannotBeWrittenKeepsItsDataFile) {
    InFolder in(readOnly_);
    ASSERT_TRUE(in.Entered());
    const std::string rules = ReadFileBytes(kDataFile);
    ASSERT_NE(rules, "<missing>");
    ASSERT_FALSE(WriteFileBytes("probe.txt", "x")) << "the folder is writable";

    char path[] = "C:\\Tools\\new.exe";
    char className[] = "HIGH_PRIORITY_CLASS";
    AppendRule(nullptr, path, className);
    EXPECT_EQ(Texts(answerer_), std::vector<std::string>{kAppendFailedText});
    CompressAndRepairDataFile(nullptr, false);
    EXPECT_EQ(Texts(answerer_), std::vector<std::string>{kCannotWriteSwap});
    CompressAndRepairDataFile(nullptr, true);
    EXPECT_EQ(Texts(answerer_), std::vector<std::string>{});
    RotateDataFileBackups();
    EXPECT_EQ(ReadFileBytes(kDataFile), rules);
    EXPECT_FALSE(FileExists(kOld));
    EXPECT_FALSE(FileExists(kDataSwap));
}

}  // namespace

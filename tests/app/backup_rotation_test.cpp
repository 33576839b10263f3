// The backups written at shutdown: the DataFile goes to ".old", the previous
// ".old" to ".old.old".
#include "app/shutdown.h"

#include <gtest/gtest.h>

#include "support/file_bytes.h"
#include "support/scratch_folder.h"

namespace {

constexpr char kDataFile[] = "Velloran_DEVORA.dta.txt";
constexpr char kOld[] = "Velloran_DEVORA.dta.txt.old";
constexpr char kOldOld[] = "Velloran_DEVORA.dta.txt.old.old";
constexpr char kMissing[] = "<missing>";

TEST(BackupRotation, RotatesAsTheFilesStand) {
    struct Case {
        const char* name;
        const char* dataFile;  // nullptr: absent before the rotation
        const char* old;
        const char* oldOld;
        const char* expectedData;
        const char* expectedOld;
        const char* expectedOldOld;
    };
    const Case cases[] = {
        {"first shutdown", "A\r\nHIGH\r\n", nullptr, nullptr, "A\r\nHIGH\r\n", "A\r\nHIGH\r\n",
         kMissing},
        {"second shutdown", "B\r\nIDLE\r\n", "A\r\nHIGH\r\n", nullptr, "B\r\nIDLE\r\n",
         "B\r\nIDLE\r\n", "A\r\nHIGH\r\n"},
        {"later shutdown", "C\r\n", "B\r\n", "A\r\n", "C\r\n", "C\r\n", "B\r\n"},
        {"no DataFile", nullptr, "B\r\n", "A\r\n", kMissing, "B\r\n", "B\r\n"},
        {"nothing at all", nullptr, nullptr, nullptr, kMissing, kMissing, kMissing},
        {"empty DataFile", "", "B\r\n", nullptr, "", "", "B\r\n"},
    };
    for (const Case& c : cases) {
        CurrentScratchFolder folder;
        if (c.dataFile)
            WriteFileBytes(kDataFile, c.dataFile);
        if (c.old)
            WriteFileBytes(kOld, c.old);
        if (c.oldOld)
            WriteFileBytes(kOldOld, c.oldOld);

        RotateDataFileBackups();

        EXPECT_EQ(ReadFileBytes(kDataFile), c.expectedData) << c.name;
        EXPECT_EQ(ReadFileBytes(kOld), c.expectedOld) << c.name;
        EXPECT_EQ(ReadFileBytes(kOldOld), c.expectedOldOld) << c.name;
    }
}

TEST(BackupRotation, TwoShutdownsKeepTheDataFileOfOneShutdownEarlier) {
    CurrentScratchFolder folder;
    WriteFileBytes(kDataFile, "first\r\n");
    RotateDataFileBackups();
    WriteFileBytes(kDataFile, "second\r\n");
    RotateDataFileBackups();
    WriteFileBytes(kDataFile, "third\r\n");
    RotateDataFileBackups();
    EXPECT_EQ(ReadFileBytes(kOld), "third\r\n");
    EXPECT_EQ(ReadFileBytes(kOldOld), "second\r\n");
}

}  // namespace

// The backups written at shutdown: the DataFile goes to ".old", the previous
// ".old" to ".old.old".
#include "app/shutdown.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/file_bytes.h"
#include "support/file_holder.h"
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
        // Nothing to back up: ".old.old" keeps the older content.
        {"no DataFile", nullptr, "B\r\n", "A\r\n", kMissing, "B\r\n", "A\r\n"},
        {"nothing at all", nullptr, nullptr, nullptr, kMissing, kMissing, kMissing},
        {"empty DataFile", "", "B\r\n", nullptr, "", "", "B\r\n"},
        // Unchanged since the last Exit: rotating would push "A" out.
        {"DataFile equal to .old", "B\r\n", "B\r\n", "A\r\n", "B\r\n", "B\r\n", "A\r\n"},
        {"DataFile one byte longer", "B\r\n\r\n", "B\r\n", "A\r\n", "B\r\n\r\n", "B\r\n\r\n",
         "B\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentScratchFolder folder;
        if (c.dataFile)
            WriteFileBytes(kDataFile, c.dataFile);
        if (c.old)
            WriteFileBytes(kOld, c.old);
        if (c.oldOld)
            WriteFileBytes(kOldOld, c.oldOld);

        RotateDataFileBackups();

        EXPECT_EQ(ReadFileBytes(kDataFile), c.expectedData);
        EXPECT_EQ(ReadFileBytes(kOld), c.expectedOld);
        EXPECT_EQ(ReadFileBytes(kOldOld), c.expectedOldOld);
        // The copies beside the targets are gone once they took their place.
        EXPECT_FALSE(FileExists(std::string(kOld) + ".new"));
        EXPECT_FALSE(FileExists(std::string(kOldOld) + ".new"));
    }
}

TEST(BackupRotation, ALossNeverReachesBothBackups) {
    // The DataFile emptied (or damaged) once: however many Exits follow,
    // ".old.old" keeps the Rules as they were before the loss.
    CurrentScratchFolder folder;
    WriteFileBytes(kDataFile, "A\r\nHIGH_PRIORITY_CLASS\r\n");
    RotateDataFileBackups();
    RotateDataFileBackups();
    WriteFileBytes(kDataFile, "");
    for (int exits = 0; exits < 3; ++exits) {
        RotateDataFileBackups();
    }
    EXPECT_EQ(ReadFileBytes(kOld), "");
    EXPECT_EQ(ReadFileBytes(kOldOld), "A\r\nHIGH_PRIORITY_CLASS\r\n");
}

TEST(BackupRotation, ABackupHeldOpenByAnotherProgramIsLeftWhole) {
    // A backup that cannot be replaced keeps its content; the other copy is
    // still made.
    CurrentScratchFolder folder;
    WriteFileBytes(kDataFile, "C\r\n");
    WriteFileBytes(kOld, "B\r\n");
    WriteFileBytes(kOldOld, "A\r\n");
    HANDLE holder = CreateFileA(kOld, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    RotateDataFileBackups();
    CloseHandle(holder);
    EXPECT_EQ(ReadFileBytes(kOld), "B\r\n");
    EXPECT_EQ(ReadFileBytes(kOldOld), "B\r\n");
    EXPECT_EQ(ReadFileBytes(kDataFile), "C\r\n");
    EXPECT_FALSE(FileExists(std::string(kOld) + ".new"));
}

TEST(BackupRotation, AStepThatFailsPushesNoGenerationOut) {
    // ".old.old" held by another program for longer than the wait: it
    // cannot take ".old"'s content, so ".old" must not take the DataFile's
    // either, or "B" would be in no file at all.
    CurrentScratchFolder folder;
    WriteFileBytes(kDataFile, "C\r\n");
    WriteFileBytes(kOld, "B\r\n");
    WriteFileBytes(kOldOld, "A\r\n");
    {
        FileHolder holder(kOldOld, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(holder.Held());
        RotateDataFileBackups();
    }
    EXPECT_EQ(ReadFileBytes(kDataFile), "C\r\n");
    EXPECT_EQ(ReadFileBytes(kOld), "B\r\n");
    EXPECT_EQ(ReadFileBytes(kOldOld), "A\r\n");
    EXPECT_FALSE(FileExists(std::string(kOldOld) + ".new"));
    // Free again, the next Exit rotates.
    RotateDataFileBackups();
    EXPECT_EQ(ReadFileBytes(kOld), "C\r\n");
    EXPECT_EQ(ReadFileBytes(kOldOld), "B\r\n");
}

TEST(BackupRotation, AShortHoldIsWaitedOut) {
    // A scanner looking at a backup or at the DataFile for 200 ms, as one
    // does at a file just written: the rotation waits and completes.
    for (const char* held : {kDataFile, kOld, kOldOld}) {
        CurrentScratchFolder folder;
        WriteFileBytes(kDataFile, "C\r\n");
        WriteFileBytes(kOld, "B\r\n");
        WriteFileBytes(kOldOld, "A\r\n");
        {
            FileHolder holder(held, GENERIC_READ, 0, 200);
            ASSERT_TRUE(holder.Held()) << held;
            RotateDataFileBackups();
        }
        EXPECT_EQ(ReadFileBytes(kOld), "C\r\n") << held;
        EXPECT_EQ(ReadFileBytes(kOldOld), "B\r\n") << held;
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

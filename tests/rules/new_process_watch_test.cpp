// The watch between refreshes: which processes are new at a tick, which of
// them run a program the DataFile may name, and what each tick costs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/new_process_watch.h"
#include "rules_testkit.h"

namespace {

class NewProcessWatchTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"new-process-watch"};
    std::string dataFile_ = folder_.File("Velloran_DEVORA.dta.txt");
    FakeProcessAccess system_;
    RulePathIndex rules_;
    NewProcessWatch watch_;

    void SetUp() override {
        WriteFileBytes(dataFile_, "C:\\Games\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n");
        rules_.Update(dataFile_.c_str(), FileStamp{1, 1});
        system_.processes = {{4, "C:\\Windows\\explorer.exe", 0x20}};
        watch_.Baseline({4});
    }
    bool Tick() {
        system_.pathQueries = 0;
        const bool named = watch_.NewProgramNamed(system_, rules_);
        EXPECT_EQ(system_.openHandles, 0);
        return named;
    }
};

TEST_F(NewProcessWatchTest, OnlyANewProcessOfANamedProgramCallsForAPass) {
    EXPECT_FALSE(Tick()) << "nothing new";
    EXPECT_EQ(system_.pathQueries, 0u) << "known processes are not asked again";

    system_.processes.push_back({8, "C:\\Tools\\other.exe", 0x20});
    EXPECT_FALSE(Tick()) << "new, but no Rule names it";
    EXPECT_EQ(system_.pathQueries, 1u);

    // The system reports paths in its own letter case; Rules compare upper-cased.
    system_.processes.push_back({12, "c:\\games\\GAME.exe", 0x20});
    EXPECT_TRUE(Tick());
    EXPECT_EQ(system_.pathQueries, 1u) << "only the new process";
    EXPECT_FALSE(Tick()) << "seen at the last tick: not new any more";

    // An id used again by a new program is a new process.
    system_.processes.erase(system_.processes.begin() + 1);
    EXPECT_FALSE(Tick());
    system_.processes.push_back({8, "C:\\Games\\game.exe", 0x20});
    EXPECT_TRUE(Tick());
}

TEST_F(NewProcessWatchTest, WithoutABaselineATickOnlyTakesOne) {
    watch_.Forget();
    system_.processes.push_back({12, "C:\\Games\\game.exe", 0x20});
    EXPECT_FALSE(Tick()) << "started while nothing watched: waits for the next refresh";
    EXPECT_EQ(system_.pathQueries, 0u);
    EXPECT_FALSE(Tick());
}

TEST_F(NewProcessWatchTest, AProcessThatEndedOrCannotBeOpenedIsPassedOver) {
    FakeProcess gone{12, "C:\\Games\\game.exe", 0x20};
    gone.openable = false;  // ended between the enumeration and the open
    system_.processes.push_back(gone);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(system_.pathQueries, 0u);
    EXPECT_FALSE(Tick()) << "not tried again";
}

TEST_F(NewProcessWatchTest, APathNotReadableYetIsAskedAgainAFewTimes) {
    FakeProcess starting{12, "C:\\Games\\game.exe", 0x20};
    starting.readable = false;
    system_.processes.push_back(starting);
    EXPECT_FALSE(Tick());
    EXPECT_FALSE(Tick());
    system_.processes.back().readable = true;
    EXPECT_TRUE(Tick()) << "readable at the third tick";

    FakeProcess never{16, "C:\\Games\\game.exe", 0x20};
    never.readable = false;
    system_.processes.push_back(never);
    int asked = 0;
    for (int tick = 0; tick < 10; ++tick) {
        EXPECT_FALSE(Tick());
        asked += static_cast<int>(system_.pathQueries);
    }
    EXPECT_EQ(asked, 4) << "the first tick and three more";
}

TEST_F(NewProcessWatchTest, TheDataFileIsReadAgainOnlyWhenItsStampChanges) {
    system_.processes.push_back({12, "C:\\Tools\\new.exe", 0x20});
    WriteFileBytes(dataFile_, "C:\\Tools\\new.exe\r\nIDLE_PRIORITY_CLASS\r\n");
    rules_.Update(dataFile_.c_str(), FileStamp{1, 1});
    EXPECT_FALSE(Tick()) << "same stamp: the old reading still holds";

    system_.processes.push_back({16, "C:\\Tools\\new.exe", 0x20});
    rules_.Update(dataFile_.c_str(), FileStamp{1, 2});
    EXPECT_TRUE(Tick()) << "a new write time: read again";

    remove(dataFile_.c_str());
    rules_.Update(dataFile_.c_str(), FileStamp{});
    system_.processes.push_back({20, "C:\\Tools\\new.exe", 0x20});
    EXPECT_FALSE(Tick()) << "no DataFile: no Rule";
    EXPECT_EQ(rules_.Size(), 0u);
}

FileStamp gStamp;
int gStampLooks = 0;
FileStamp CountedStamp(const char*) {
    ++gStampLooks;
    return gStamp;
}

// The DataFile's stamp is looked at only on a tick that has a new path to
// compare: an idle tick costs one enumeration and nothing else.
TEST_F(NewProcessWatchTest, OnlyATickWithANewPathLooksAtTheDataFile) {
    gStamp = FileStamp{1, 1};
    gStampLooks = 0;
    rules_.Follow(dataFile_.c_str(), CountedStamp);
    for (int tick = 0; tick < 5; ++tick) {
        EXPECT_FALSE(Tick());
    }
    EXPECT_EQ(gStampLooks, 0);

    WriteFileBytes(dataFile_, "C:\\Tools\\late.exe\r\nIDLE_PRIORITY_CLASS\r\n");
    gStamp = FileStamp{2, 2};
    system_.processes.push_back({12, "C:\\Tools\\late.exe", 0x20});
    system_.processes.push_back({16, "C:\\Tools\\late.exe", 0x20});
    EXPECT_TRUE(Tick()) << "the edited DataFile was read before comparing";
    EXPECT_EQ(gStampLooks, 1) << "once per tick, however many new processes";
}

// Any line may be compared with a process in the enforcement walk (a class
// line that names a program included), so any line counts.
TEST_F(NewProcessWatchTest, EveryLineOfTheDataFileCounts) {
    WriteFileBytes(dataFile_, "  C:\\a.exe\t\r\nC:\\b.exe\r\n\r\nNULL");
    rules_.Update(dataFile_.c_str(), FileStamp{2, 2});
    EXPECT_TRUE(rules_.MayBeNamed("c:\\A.EXE"));
    EXPECT_TRUE(rules_.MayBeNamed("C:\\B.exe"));
    EXPECT_FALSE(rules_.MayBeNamed("C:\\a.exe "));  // process paths are not trimmed
    EXPECT_FALSE(rules_.MayBeNamed("C:\\c.exe"));
}

}  // namespace

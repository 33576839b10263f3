// The watch between refreshes: which processes are new at a tick, which of
// them run a program the DataFile may name, and what each tick costs.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "rules/new_process_watch.h"
#include "rules_testkit.h"

namespace {

class WatchTest : public ::testing::Test {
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
        watch_.Baseline({{4, 0}});
    }
    bool Tick() {
        system_.pathQueries = 0;
        const bool named = watch_.NewProgramNamed(system_, rules_);
        EXPECT_EQ(system_.openHandles, 0);
        return named;
    }
};

// Each behaviour of the watch holds both ways the processes may be listed:
// with their creation times in one look, and, where the system cannot list
// them so, by id, with the creation times asked one process at a time.
class NewProcessWatchTest : public WatchTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        WatchTest::SetUp();
        system_.startsInOneLook = GetParam();
    }
};

INSTANTIATE_TEST_SUITE_P(ListedWithCreationTimes, NewProcessWatchTest, ::testing::Values(true));
INSTANTIATE_TEST_SUITE_P(CreationTimesAskedOneByOne, NewProcessWatchTest, ::testing::Values(false));

using IndexTest = WatchTest;

TEST_P(NewProcessWatchTest, OnlyANewProcessOfANamedProgramCallsForAPass) {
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

TEST_P(NewProcessWatchTest, WithoutABaselineATickOnlyTakesOne) {
    watch_.Forget();
    system_.processes.push_back({12, "C:\\Games\\game.exe", 0x20});
    EXPECT_FALSE(Tick()) << "started while nothing watched: waits for the next refresh";
    EXPECT_EQ(system_.pathQueries, 0u);
    EXPECT_FALSE(Tick());
}

TEST_P(NewProcessWatchTest, AProcessThatEndedOrCannotBeOpenedIsPassedOver) {
    FakeProcess gone{12, "C:\\Games\\game.exe", 0x20};
    gone.openable = false;  // ended between the enumeration and the open
    system_.processes.push_back(gone);
    EXPECT_FALSE(Tick());
    EXPECT_EQ(system_.pathQueries, 0u);
    EXPECT_FALSE(Tick()) << "not tried again";
}

TEST_P(NewProcessWatchTest, APathNotReadableYetIsAskedAgainAFewTimes) {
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

TEST_P(NewProcessWatchTest, TheDataFileIsReadAgainOnlyWhenItsStampChanges) {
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
TEST_P(NewProcessWatchTest, OnlyATickWithANewPathLooksAtTheDataFile) {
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
TEST_F(IndexTest, EveryLineOfTheDataFileCounts) {
    WriteFileBytes(dataFile_, "  C:\\a.exe\t\r\nC:\\b.exe\r\n\r\nNULL");
    rules_.Update(dataFile_.c_str(), FileStamp{2, 2});
    EXPECT_TRUE(rules_.MayBeNamed("c:\\A.EXE"));
    EXPECT_TRUE(rules_.MayBeNamed("C:\\B.exe"));
    EXPECT_FALSE(rules_.MayBeNamed("C:\\a.exe "));  // process paths are not trimmed
    EXPECT_FALSE(rules_.MayBeNamed("C:\\c.exe"));
}

// Windows gives a freed id to the next process at once (Wine only after
// many others), so a program that starts in the id of one that just ended is
// told apart by its creation time. The system lists processes in the order
// they were created: a new one comes last, whichever id it has.
TEST_P(NewProcessWatchTest, AnIdReusedAtOnceIsANewProcess) {
    system_.processes = {{4, "C:\\Windows\\explorer.exe", 0x20, true, true, 100},
                         {8, "C:\\Tools\\other.exe", 0x20, true, true, 200},
                         {12, "C:\\Tools\\viewer.exe", 0x20, true, true, 300}};
    watch_.Baseline({{4, 100}, {8, 200}, {12, 300}});
    EXPECT_FALSE(Tick());

    struct Case {
        const char* name;
        uint32_t endingId;  // its id goes at once to the game
    } cases[] = {
        {"the newest process ends", 12},
        {"an older process ends", 8},
    };
    uint64_t created = 1000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t i = 0; i < system_.processes.size(); ++i) {
            if (system_.processes[i].id == c.endingId) {
                system_.processes.erase(system_.processes.begin() + static_cast<long>(i));
                break;
            }
        }
        system_.processes.push_back(
            {c.endingId, "C:\\Games\\game.exe", 0x20, true, true, ++created});
        EXPECT_TRUE(Tick());
        EXPECT_EQ(system_.pathQueries, 1u) << "the new process only";
        EXPECT_FALSE(Tick()) << "seen at the last tick";
        // The game ends and the unnamed program it replaced starts again.
        system_.processes.back().path = "C:\\Tools\\other.exe";
        system_.processes.back().created = ++created;
        EXPECT_FALSE(Tick());
    }
}

// Forty processes the last refresh saw, each with its creation time.
std::vector<NewProcessWatch::Process> FortyProcesses(FakeProcessAccess& system) {
    system.processes.clear();
    std::vector<NewProcessWatch::Process> seen;
    for (uint32_t i = 1; i <= 40; ++i) {
        system.processes.push_back(
            {4 * i, "C:\\Tools\\p" + std::to_string(i) + ".exe", 0x20, true, true, 10 * i});
        seen.push_back({4 * i, 10 * i});
    }
    return seen;
}

// A tick between cycles runs every second at realtime priority, and under
// Wine each call about another process is a round trip to the wineserver: an
// idle tick is one enumeration and nothing else.
TEST_F(WatchTest, AnIdleTickIsOneEnumerationAndNothingElse) {
    watch_.Baseline(FortyProcesses(system_));
    const struct {
        const char* name;
        std::function<void()> change;
    } idle[] = {
        {"nothing changed", [] {}},
        {"the newest ended", [&] { system_.processes.pop_back(); }},
        {"an older one ended", [&] { system_.processes.erase(system_.processes.begin() + 3); }},
    };
    for (const auto& tick : idle) {
        tick.change();
        system_.enumerations = 0;
        system_.opens = 0;
        system_.creationTimeQueries = 0;
        EXPECT_FALSE(Tick()) << tick.name;
        EXPECT_EQ(system_.enumerations, 1u) << tick.name;
        EXPECT_EQ(system_.opens, 0u) << tick.name;
        EXPECT_EQ(system_.creationTimeQueries, 0u) << tick.name;
        EXPECT_EQ(system_.pathQueries, 0u) << tick.name;
    }

    // Two start: they alone are opened, once each, for their paths.
    system_.processes.push_back({400, "C:\\Tools\\a.exe", 0x20, true, true, 5000});
    system_.processes.push_back({404, "C:\\Games\\game.exe", 0x20, true, true, 5001});
    system_.opens = 0;
    EXPECT_TRUE(Tick());
    EXPECT_EQ(system_.opens, 2u);
    EXPECT_EQ(system_.creationTimeQueries, 0u);
    EXPECT_EQ(system_.pathQueries, 2u);
}

// Where the system cannot list the creation times, the tick asks one, the
// newest process's, unless processes started or ended.
TEST_F(WatchTest, WithoutTheTimesInTheListAnIdleTickAsksOneCreationTime) {
    system_.startsInOneLook = false;
    watch_.Baseline(FortyProcesses(system_));
    system_.creationTimeQueries = 0;
    EXPECT_FALSE(Tick());
    EXPECT_EQ(system_.creationTimeQueries, 1u);
    EXPECT_EQ(system_.pathQueries, 0u);

    // The newest ends: the walk goes one further back.
    system_.processes.pop_back();
    system_.creationTimeQueries = 0;
    EXPECT_FALSE(Tick());
    EXPECT_EQ(system_.creationTimeQueries, 1u);

    // Two start: both new ones and the newest known one.
    system_.processes.push_back({400, "C:\\Tools\\a.exe", 0x20, true, true, 5000});
    system_.processes.push_back({404, "C:\\Games\\game.exe", 0x20, true, true, 5001});
    system_.creationTimeQueries = 0;
    EXPECT_TRUE(Tick());
    EXPECT_EQ(system_.creationTimeQueries, 3u);
    EXPECT_EQ(system_.pathQueries, 2u);
}

// On Windows a refresh cannot open some processes (elevated, protected,
// other users'), so it knows no creation time for them; the list has it all
// the same. From the next tick on the watch knows them by it, and a program
// that takes one's id at once when it ends is new.
TEST_F(WatchTest, AProcessTheRefreshCouldNotOpenIsKnownByItsListedCreationTime) {
    FakeProcess elevated{8, "C:\\Tools\\elevated.exe", 0x20, false, true, 200};
    system_.processes = {{4, "C:\\Windows\\explorer.exe", 0x20, true, true, 100}, elevated};
    watch_.Baseline({{4, 100}, {8, 0}});
    system_.opens = 0;
    EXPECT_FALSE(Tick());
    EXPECT_EQ(system_.opens, 0u) << "the id tells, and the list gives its creation time";

    system_.processes[1] = {8, "C:\\Games\\game.exe", 0x20, true, true, 300};
    EXPECT_TRUE(Tick()) << "a new process in the id of the one that ended";
}

// A named and an unnamed program that start between the same two ticks: the
// tick calls for a pass whichever of the two the system lists first.
TEST_P(NewProcessWatchTest, ANamedProgramStartedWithAnUnnamedOneCallsForAPassInEitherOrder) {
    const FakeProcess named{12, "C:\\Games\\game.exe", 0x20, true, true, 0};
    const FakeProcess unnamed{16, "C:\\Tools\\other.exe", 0x20, true, true, 0};
    const struct {
        const char* name;
        FakeProcess first;
        FakeProcess second;
    } cases[] = {{"named first", named, unnamed}, {"unnamed first", unnamed, named}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        system_.processes = {{4, "C:\\Windows\\explorer.exe", 0x20}, c.first, c.second};
        watch_.Baseline({{4, 0}});
        EXPECT_TRUE(Tick());
        EXPECT_EQ(system_.pathQueries, 2u);
    }
}

// The write time alone misses writes: a FAT volume keeps it to two seconds,
// and some tools put the old time back. The size still tells.
TEST_F(IndexTest, AWriteThatKeepsTheWriteTimeIsSeenByTheSize) {
    const std::string before = "C:\\Games\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n";
    const std::string after = before + "C:\\Tools\\late.exe\r\nIDLE_PRIORITY_CLASS\r\n";
    WriteFileBytes(dataFile_, before);
    ASSERT_TRUE(
        rules_.Update(dataFile_.c_str(), FileStamp{static_cast<int64_t>(before.size()), 7}));
    EXPECT_FALSE(rules_.MayBeNamed("C:\\Tools\\late.exe"));

    WriteFileBytes(dataFile_, after);
    ASSERT_TRUE(rules_.Update(dataFile_.c_str(), FileStamp{static_cast<int64_t>(after.size()), 7}));
    EXPECT_TRUE(rules_.MayBeNamed("C:\\Tools\\late.exe")) << "same write time, other size";
}

FileStamp gFixedStamp;
FileStamp FixedStamp(const char*) {
    return gFixedStamp;
}

// A DataFile that is there but cannot be read for a moment (another program
// holds it, a cloud placeholder is offline) holds Rules all the same: the
// failed reading is not kept as "no Rules" under the file's stamp, and the
// program that was new then is still new at the next tick. A folder in the
// DataFile's place cannot be read either, on every system.
TEST_P(NewProcessWatchTest, AFailedReadingOfTheDataFileIsTriedAgainAtTheNextTick) {
    const std::string content = "C:\\Tools\\late.exe\r\nIDLE_PRIORITY_CLASS\r\n";
    gFixedStamp = FileStamp{static_cast<int64_t>(content.size()), 9};
    rules_.Follow(dataFile_.c_str(), FixedStamp);
    remove(dataFile_.c_str());
    std::filesystem::create_directory(dataFile_);

    system_.processes.push_back({12, "C:\\Tools\\late.exe", 0x20});
    EXPECT_FALSE(Tick()) << "nothing could be read";

    std::filesystem::remove(dataFile_);
    WriteFileBytes(dataFile_, content);
    EXPECT_TRUE(Tick()) << "read again under the same stamp, and the program is still new";
    EXPECT_FALSE(Tick());
}

}  // namespace

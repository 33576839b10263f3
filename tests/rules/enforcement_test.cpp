// The enforcement and emergency passes on a synthetic process table, and the
// indexed pass against the literal line-by-line algorithm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/enforcement_pass.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"

namespace {

const char kOwn[] = "C:\\Tools\\Velloran_DEVORA.exe";

using Event = FakeProcessAccess::Event;

class EnforcementTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"enforcement"};
    std::string dataFile_ = folder_.File("Velloran_DEVORA.dta.txt");
    FakeProcessAccess system_;

    void Table(std::vector<FakeProcess> processes) {
        system_.processes = std::move(processes);
        system_.ownPath = kOwn;
    }
    uint32_t ClassOf(uint32_t id) const {
        for (const FakeProcess& process : system_.processes) {
            if (process.id == id) {
                return process.priorityClass;
            }
        }
        return 0;
    }
    void Pass() {
        ApplyRequestedPrioritiesFromDataFile(system_, system_, dataFile_.c_str());
        EXPECT_EQ(system_.openHandles, 0) << "every handle closed";
    }
};

TEST_F(EnforcementTest, OnlyTheFirstOfTwoCopiesChangesPassAfterPass) {
    Table({{8, "c:\\tools\\game.exe", kNormal}, {4, "C:\\TOOLS\\GAME.EXE", kNormal}});
    WriteFileBytes(dataFile_, "C:\\Tools\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n");
    Pass();
    Pass();
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(8, kHigh)}));
    EXPECT_EQ(ClassOf(4), kNormal);
}

// An editor that saves "UTF-8 with BOM" puts three bytes before the first
// path; they are not part of it.
TEST_F(EnforcementTest, AByteOrderMarkDoesNotHideTheFirstRule) {
    Table({{4, "C:\\Tools\\game.exe", kNormal}, {8, "C:\\Tools\\tool.exe", kNormal}});
    WriteFileBytes(dataFile_,
                   "\xEF\xBB\xBF"
                   "C:\\Tools\\game.exe\r\nHIGH_PRIORITY_CLASS\r\n"
                   "C:\\Tools\\tool.exe\r\nIDLE_PRIORITY_CLASS\r\n");
    Pass();
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(4, kHigh), Set(8, kIdle)}));
}

TEST_F(EnforcementTest, LaterRulesForOnePathWinEachPass) {
    Table({{4, "C:\\a.exe", kNormal}});
    WriteFileBytes(dataFile_, "C:\\a.exe\nHIGH_PRIORITY_CLASS\nc:\\A.EXE\nidle_priority_class\n");
    Pass();
    Pass();
    EXPECT_EQ(system_.events,
              (std::vector<Event>{Set(4, kHigh), Set(4, kIdle), Set(4, kHigh), Set(4, kIdle)}));
}

TEST_F(EnforcementTest, NullChangesNothingAndUnknownClassesGiveOneNotice) {
    Table({{4, "C:\\a.exe", kNormal},
           {8, "C:\\b.exe", kNormal},
           {12, "C:\\c.exe", kNormal},
           {16, "C:\\d.exe", kAboveNormal}});
    WriteFileBytes(dataFile_,
                   "C:\\a.exe\nFAST\nC:\\b.exe\nslow\nC:\\c.exe\nNULL\nC:\\x.exe\nHIGH\n"
                   "C:\\d.exe\nFASTER\nC:\\d.exe\nIDLE_PRIORITY_CLASS\n");
    Pass();
    // One notice; the Rule after the bad ones still acts. The Rule for the
    // process that is not running is never validated.
    EXPECT_EQ(system_.events, (std::vector<Event>{Notice(), Set(16, kIdle)}));
    EXPECT_EQ(ClassOf(12), kNormal);
}

TEST_F(EnforcementTest, TheProgramStaysAtRealtimeWhateverItsRulesSay) {
    Table({{4, "c:\\tools\\velloran_devora.exe", kNormal},
           {8, "C:\\TOOLS\\VELLORAN_DEVORA.EXE", kHigh},
           {12, "C:\\a.exe", kNormal}});
    WriteFileBytes(dataFile_, "C:\\Tools\\Velloran_DEVORA.exe\nIDLE_PRIORITY_CLASS\n");
    Pass();
    EXPECT_EQ(ClassOf(4), kRealtime);
    EXPECT_EQ(ClassOf(8), kRealtime);
    EXPECT_EQ(ClassOf(12), kNormal);
    EXPECT_EQ(system_.EventsOnOthers(), std::vector<Event>{});
}

TEST_F(EnforcementTest, NoDataFileNoPathLinesOrNoProcessesTouchNothing) {
    struct {
        const char* name;
        const char* content;  // nullptr: no DataFile
        bool enumerationFails;
    } cases[] = {
        {"no DataFile", nullptr, false},
        {"empty DataFile", "", false},
        {"blank lines only", "\r\n \r\n", false},
        {"enumeration fails", "C:\\a.exe\nHIGH_PRIORITY_CLASS\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Table({{4, kOwn, kNormal}, {8, "C:\\a.exe", kNormal}});
        system_.events.clear();
        system_.pathQueries = 0;
        system_.enumerationFails = c.enumerationFails;
        remove(dataFile_.c_str());
        if (c.content) {
            WriteFileBytes(dataFile_, c.content);
        }
        Pass();
        EXPECT_EQ(system_.events, std::vector<Event>{});
        EXPECT_EQ(system_.pathQueries, 0u);
    }
}

TEST_F(EnforcementTest, AClassIsSetOnlyWhenItDiffers) {
    Table({{4, "C:\\a.exe", kHigh}, {8, "C:\\b.exe", 0x40}});
    WriteFileBytes(dataFile_, "C:\\a.exe\nHIGH_PRIORITY_CLASS\nC:\\b.exe\nIDLE_PRIORITY_CLASS\n");
    Pass();
    EXPECT_EQ(system_.events, std::vector<Event>{});
}

TEST_F(EnforcementTest, UnreadableAndUnopenableProcessesArePassedOver) {
    FakeProcess unreadable{4, "C:\\a.exe", kNormal};
    unreadable.readable = false;
    FakeProcess closed{8, "C:\\a.exe", kNormal};
    closed.openable = false;
    Table({unreadable, closed, {12, "C:\\a.exe", kNormal}});
    WriteFileBytes(dataFile_, "C:\\a.exe\nHIGH_PRIORITY_CLASS\n");
    Pass();
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(12, kHigh)}));
}

TEST_F(EnforcementTest, AClassLineCanMatchALaterProcess) {
    // After a match the current line holds the class line; a later process
    // whose path equals it takes the next line as its class.
    Table({{4, "C:\\a.exe", kNormal},
           {8, "HIGH_PRIORITY_CLASS", kNormal},
           {12, "C:\\b.exe", kNormal}});
    WriteFileBytes(dataFile_,
                   "C:\\a.exe\nHIGH_PRIORITY_CLASS\nIDLE_PRIORITY_CLASS\nC:\\b.exe\n"
                   "ABOVE_NORMAL_PRIORITY_CLASS\n");
    Pass();
    EXPECT_EQ(system_.events,
              (std::vector<Event>{Set(4, kHigh), Set(8, kIdle), Set(12, kAboveNormal)}));
}

TEST_F(EnforcementTest, EachPathIsReadOncePerPassWhateverTheNumberOfRules) {
    std::vector<FakeProcess> processes;
    for (uint32_t i = 0; i < 50; ++i) {
        processes.push_back({4 * (i + 1), "C:\\p" + std::to_string(i) + ".exe", kNormal});
    }
    Table(processes);
    std::string content;
    for (int rule = 0; rule < 400; ++rule) {
        content += "C:\\p" + std::to_string(rule % 70) + ".exe\nHIGH_PRIORITY_CLASS\n";
    }
    WriteFileBytes(dataFile_, content);
    Pass();
    EXPECT_EQ(system_.pathQueries, 50u);
    for (const FakeProcess& process : system_.processes) {
        EXPECT_EQ(process.priorityClass, kHigh) << process.path;
    }
}

TEST_F(EnforcementTest, EmergencyLowersAllButIdleAndTheProgram) {
    FakeProcess unreadable{24, "C:\\u.exe", kHigh};
    unreadable.readable = false;
    Table({{4, "C:\\n.exe", kNormal},
           {8, "C:\\a.exe", kAboveNormal},
           {12, "C:\\h.exe", kHigh},
           {16, "C:\\r.exe", kRealtime},
           {20, "C:\\i.exe", kIdle},
           unreadable,
           {28, "C:\\b.exe", kBelowNormal},
           {32, kOwn, kNormal},
           {36, kOwn, kBelowNormal}});
    EmergencyLowerAllThrough(system_);
    EXPECT_EQ(system_.openHandles, 0);
    EXPECT_EQ(system_.events,
              (std::vector<Event>{Set(4, kBelowNormal), Set(8, kBelowNormal), Set(12, kBelowNormal),
                                  Set(16, kBelowNormal), Set(32, kRealtime)}));
    EXPECT_EQ(ClassOf(20), kIdle);
    EXPECT_EQ(ClassOf(24), kHigh);
    EXPECT_EQ(ClassOf(36), kBelowNormal);
}

// "C:\???\cjk.exe" is how the code page shows any three characters it lacks,
// and "C:\?\fit.exe" a Polish l with stroke, which a look-alike would have
// made "C:\l\fit.exe": such paths name no program exactly, so no Rule
// reaches them, even one written with the '?'. They are still processes.
TEST_F(EnforcementTest, APathOutsideTheCodePageMatchesNoRuleButIsLoweredInAnEmergency) {
    FakeProcess japanese{4, "C:\\???\\cjk.exe", kNormal};
    japanese.inCodePage = false;
    FakeProcess chinese{8, "C:\\???\\cjk.exe", kNormal};
    chinese.inCodePage = false;
    FakeProcess stroke{12, "C:\\?\\fit.exe", kNormal};
    stroke.inCodePage = false;
    Table({japanese, chinese, stroke, {16, "C:\\l\\fit.exe", kNormal}});
    WriteFileBytes(dataFile_,
                   "C:\\???\\cjk.exe\nHIGH_PRIORITY_CLASS\nC:\\?\\fit.exe\nIDLE_PRIORITY_CLASS\n"
                   "C:\\l\\fit.exe\nABOVE_NORMAL_PRIORITY_CLASS\n");
    Pass();
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(16, kAboveNormal)}));

    system_.events.clear();
    EmergencyLowerAllThrough(system_);
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(4, kBelowNormal), Set(8, kBelowNormal),
                                                  Set(12, kBelowNormal), Set(16, kBelowNormal)}));
}

// The program itself in such a folder: its path and its processes' paths are
// shown alike, and it stays at realtime whatever a Rule says.
TEST_F(EnforcementTest, TheProgramInAFolderOutsideTheCodePageStaysAtRealtime) {
    const char ownShown[] = "C:\\???\\Velloran_DEVORA.exe";
    FakeProcess own{4, ownShown, kNormal};
    own.inCodePage = false;
    Table({own, {8, "C:\\a.exe", kNormal}});
    system_.ownPath = ownShown;
    system_.ownInCodePage = false;
    WriteFileBytes(dataFile_, std::string(ownShown) + "\nIDLE_PRIORITY_CLASS\nC:\\a.exe\nNULL\n");
    Pass();
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(4, kRealtime)}));

    system_.events.clear();
    EmergencyLowerAllThrough(system_);
    EXPECT_EQ(system_.events, (std::vector<Event>{Set(4, kRealtime), Set(8, kBelowNormal)}));
}

TEST_F(EnforcementTest, OnlyTheIdsThatFitAreConsidered) {
    std::vector<FakeProcess> processes;
    for (uint32_t i = 0; i < 4100; ++i) {
        processes.push_back({4 * (i + 1), "C:\\same.exe", kNormal});
    }
    Table(processes);
    EmergencyLowerAllThrough(system_);
    EXPECT_EQ(system_.events.size(), 4096u);
    EXPECT_EQ(ClassOf(4 * 4100), kNormal);
}

// The indexed pass against the literal one, over generated DataFiles and
// process tables: the same class changes on other processes in the same
// order, the same notices, the program's own processes at the same class.
TEST_F(EnforcementTest, IndexedPassMatchesTheLiteralAlgorithm) {
    int withEvents = 0;
    int withNotice = 0;
    for (uint32_t seed = 1; seed <= 600; ++seed) {
        RulesGenerator generator(seed);
        int rules = std::uniform_int_distribution<int>(0, 25)(generator.Random());
        int count = std::uniform_int_distribution<int>(1, 30)(generator.Random());
        WriteFileBytes(dataFile_, generator.DataFile(rules));
        FakeProcessAccess literal;
        literal.processes = generator.Processes(count, generator.OwnPath());
        // The program's own path as the system reports it: its own letter case.
        literal.ownPath =
            seed % 3 ? generator.OwnPath() : "c:\\tools\\velloran\\velloran_devora.exe";
        FakeProcessAccess indexed = literal;

        for (int pass = 0; pass < 2; ++pass) {
            LiteralApplyRequestedPriorities(literal, literal, dataFile_.c_str());
            ApplyRequestedPrioritiesFromDataFile(indexed, indexed, dataFile_.c_str());
        }
        ASSERT_EQ(indexed.EventsOnOthers(), literal.EventsOnOthers()) << "seed " << seed;
        ASSERT_LE(indexed.noticeCount, 2u) << "seed " << seed;
        for (size_t i = 0; i < literal.processes.size(); ++i) {
            ASSERT_EQ(indexed.processes[i].priorityClass, literal.processes[i].priorityClass)
                << "seed " << seed << " process " << i;
        }
        ASSERT_LE(indexed.pathQueries, 2u * count) << "seed " << seed;
        ASSERT_EQ(indexed.openHandles, 0) << "seed " << seed;
        withEvents += !literal.EventsOnOthers().empty();
        withNotice += literal.noticeCount > 0;
    }
    // The generator must reach the interesting paths, or the test proves little.
    EXPECT_GT(withEvents, 200);
    EXPECT_GT(withNotice, 50);
}

}  // namespace

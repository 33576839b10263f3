// Windows as it behaves where Wine is kinder, one row per behaviour: the
// system's side is played by the fake process table, and each row shows what
// the program does then. The first comment of each row says what Windows
// does; the test's name says what the program does about it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/compaction.h"
#include "rules/data_file_lines.h"
#include "rules/enforcement_pass.h"
#include "rules/new_process_watch.h"
#include "rules/process_table.h"
#include "base/user_texts.h"
#include "rules_testkit.h"
#include "support/current_folder.h"

namespace {

const char kOwn[] = "C:\\Tools\\Velloran_DEVORA.exe";

using Event = FakeProcessAccess::Event;

// What the list would show of one process: its row of the refresh's table.
struct Shown {
    bool listed;
    std::string path;
    uint32_t classValue;
};

class WindowsBehaviourTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"windows-behaviour"};
    std::string dataFile_ = folder_.File("Velloran_DEVORA.dta.txt");
    FakeProcessAccess system_;
    ProcessPathCache cache_;

    void SetUp() override { system_.ownPath = kOwn; }

    // One refresh cycle as the program runs it: one table (paths from the
    // cache where known), the enforcement pass on it, then what the list
    // shows of each process, by id.
    std::vector<std::pair<uint32_t, Shown>> Refresh() {
        DataFileLines lines;
        lines.Read(dataFile_.c_str());
        ProcessTable table(system_, &cache_);
        std::vector<std::pair<uint32_t, Shown>> shown;
        if (!table.Take()) {
            return shown;
        }
        ApplyRequestedPrioritiesToTable(table, lines, system_);
        for (uint32_t i = 0; i < table.Count(); ++i) {
            const ProcessRow& row = table.Row(i);
            shown.push_back({row.id, {row.pathRead, table.Path(i), row.classValue}});
        }
        EXPECT_EQ(system_.noticeCount, 0u) << "no message from the pass";
        return shown;
    }
    static const Shown& Of(const std::vector<std::pair<uint32_t, Shown>>& shown, uint32_t id) {
        for (const auto& entry : shown) {
            if (entry.first == id) {
                return entry.second;
            }
        }
        static const Shown kNone{false, "<not in the table>", 0};
        return kNone;
    }
    uint32_t ClassOf(uint32_t id) const {
        for (const FakeProcess& process : system_.processes) {
            if (process.id == id) {
                return process.priorityClass;
            }
        }
        return 0;
    }
};

// Windows: OpenProcess with PROCESS_ALL_ACCESS fails with access denied for
// an elevated process seen from a program that is not elevated (the manifest
// asks asInvoker), for protected processes (audio, DRM, anti-malware), and
// for other users' processes and services. Wine opens them all.
TEST_F(WindowsBehaviourTest, ProcessesThatCannotBeOpenedAreLeftOutSilently) {
    const char* const denied[] = {"C:\\Tools\\elevated.exe", "C:\\Windows\\System32\\audiodg.exe",
                                  "C:\\Windows\\System32\\svchost.exe"};
    std::string rules;
    for (uint32_t i = 0; i < 3; ++i) {
        FakeProcess process{4 * (i + 1), denied[i], kNormal};
        process.openable = false;
        system_.processes.push_back(process);
        rules += std::string(denied[i]) + "\r\nIDLE_PRIORITY_CLASS\r\n";
    }
    system_.processes.push_back({16, "C:\\Tools\\mine.exe", kNormal});
    WriteFileBytes(dataFile_, rules + "C:\\Tools\\mine.exe\r\nHIGH_PRIORITY_CLASS\r\n");

    const auto shown = Refresh();
    for (uint32_t id : {4u, 8u, 12u}) {
        EXPECT_FALSE(Of(shown, id).listed) << id << ": no row in the list";
        EXPECT_EQ(ClassOf(id), kNormal) << id;
    }
    EXPECT_EQ(system_.events, std::vector<Event>{Set(16, kHigh)});
    EXPECT_EQ(system_.pathQueries + system_.imagePathQueries, 1u) << "nothing asked of them";

    system_.events.clear();
    EmergencyLowerAllThrough(system_);
    EXPECT_EQ(system_.events, std::vector<Event>{Set(16, kBelowNormal)});

    // Started between refreshes: the watch passes them over, once.
    NewProcessWatch watch;
    RulePathIndex index;
    index.Update(dataFile_.c_str(), FileStamp{1, 1});
    watch.Baseline({{16, 0}});
    for (int tick = 0; tick < 3; ++tick) {
        system_.pathQueries = 0;
        EXPECT_FALSE(watch.NewProgramNamed(system_, index)) << "tick " << tick;
        EXPECT_EQ(system_.pathQueries, 0u) << "tick " << tick;
    }
    EXPECT_EQ(system_.openHandles, 0);
}

// Windows: SetPriorityClass(REALTIME_PRIORITY_CLASS) without
// SeIncreaseBasePriorityPrivilege (a standard user, or an administrator not
// elevated) succeeds and gives HIGH_PRIORITY_CLASS. Wine grants REALTIME.
TEST_F(WindowsBehaviourTest, RealtimeGrantedAsHighShowsHighAndEachPassAsksAgainQuietly) {
    system_.realtimeBecomesHigh = true;
    system_.processes = {{4, kOwn, kNormal}, {8, "C:\\Games\\game.exe", kNormal}};
    WriteFileBytes(dataFile_, "C:\\Games\\game.exe\r\nREALTIME_PRIORITY_CLASS\r\n");

    for (int pass = 0; pass < 2; ++pass) {
        system_.events.clear();
        const auto shown = Refresh();
        // The list shows the class the processes have, not the one asked.
        EXPECT_EQ(Of(shown, 8).classValue, kHigh) << "pass " << pass;
        EXPECT_EQ(Of(shown, 4).classValue, kHigh) << "pass " << pass << ": the program itself";
        // As the pass's rule says: a class that differs from the Rule's is
        // set; the system keeps giving HIGH; nothing is said.
        EXPECT_EQ(system_.events, (std::vector<Event>{Set(4, kRealtime), Set(8, kRealtime)}))
            << "pass " << pass;
    }
}

// The same downgrade with two Rules for one program: after the first, the
// process runs HIGH, so a second REALTIME Rule asks again and a HIGH Rule
// finds nothing to change, exactly as the line-by-line algorithm, which reads
// the class before each Rule, does.
TEST_F(WindowsBehaviourTest, RealtimeGrantedAsHighTakesTheStepsOfTheLiteralAlgorithm) {
    WriteFileBytes(
        dataFile_,
        "C:\\a.exe\r\nREALTIME_PRIORITY_CLASS\r\nC:\\a.exe\r\nREALTIME_PRIORITY_CLASS\r\n"
        "C:\\b.exe\r\nREALTIME_PRIORITY_CLASS\r\nC:\\b.exe\r\nHIGH_PRIORITY_CLASS\r\n");
    FakeProcessAccess literal;
    literal.realtimeBecomesHigh = true;
    literal.ownPath = kOwn;
    literal.processes = {{4, "C:\\a.exe", kNormal}, {8, "C:\\b.exe", kNormal}};
    FakeProcessAccess table = literal;
    LiteralApplyRequestedPriorities(literal, literal, dataFile_.c_str());
    ApplyRequestedPrioritiesFromDataFile(table, table, dataFile_.c_str());
    EXPECT_EQ(table.events, literal.events);
    EXPECT_EQ(table.events,
              (std::vector<Event>{Set(4, kRealtime), Set(4, kRealtime), Set(8, kRealtime)}));
}

// Windows: process ids are reused at once; a program started right after
// another ended may get its id between two refreshes. Only the creation time
// tells the two apart. (Wine hands out new ids for a long while.)
TEST_F(WindowsBehaviourTest, AnIdReusedAtOnceIsANewProcessWithItsOwnRule) {
    WriteFileBytes(dataFile_,
                   "C:\\Old\\old.exe\r\nIDLE_PRIORITY_CLASS\r\n"
                   "C:\\New\\new.exe\r\nHIGH_PRIORITY_CLASS\r\n");
    system_.processes = {{8, "C:\\Old\\old.exe", kNormal, true, true, 1000}};
    auto shown = Refresh();
    EXPECT_EQ(Of(shown, 8).path, "C:\\Old\\old.exe");
    EXPECT_EQ(ClassOf(8), kIdle);

    system_.processes = {{8, "C:\\New\\new.exe", kNormal, true, true, 1001}};
    system_.events.clear();
    shown = Refresh();
    EXPECT_EQ(Of(shown, 8).path, "C:\\New\\new.exe") << "not the kept path of the old one";
    EXPECT_EQ(system_.events, std::vector<Event>{Set(8, kHigh)}) << "the new program's Rule";
    EXPECT_EQ(Of(shown, 8).classValue, kHigh);
}

// Windows: a 32-bit program cannot read the modules of a 64-bit process
// (WOW64): GetModuleFileNameEx fails with ERROR_PARTIAL_COPY (Wine: 998).
// QueryFullProcessImageName, Vista on, reads the image's path in the same
// form. Wine shows this too, in a 64-bit prefix (tests/ui/wow64_test.cpp runs
// the x86 build there); here every reader of paths is shown to take it.
TEST_F(WindowsBehaviourTest, WhereTheModulePathFailsTheImageNameIsReadByEveryReader) {
    FakeProcess wide{8, "C:\\Program Files\\Game\\game64.exe", kNormal, true, true, 500};
    wide.moduleReadable = false;
    FakeProcess own{4, kOwn, kNormal, true, true, 400};
    own.moduleReadable = false;  // a copy of the program, asked the same way
    system_.processes = {own, wide, {12, "C:\\Tools\\tool32.exe", kNormal, true, true, 600}};
    WriteFileBytes(dataFile_, "C:\\Program Files\\Game\\game64.exe\r\nIDLE_PRIORITY_CLASS\r\n");

    const auto shown = Refresh();
    EXPECT_TRUE(Of(shown, 8).listed) << "the list shows it";
    EXPECT_EQ(Of(shown, 8).path, "C:\\Program Files\\Game\\game64.exe");
    EXPECT_EQ(ClassOf(8), kIdle) << "its Rule applies";
    EXPECT_EQ(ClassOf(4), kRealtime) << "the program's own path is recognised in that form";
    // The image name costs a call only where the module's path failed.
    EXPECT_EQ(system_.pathQueries, 3u);
    EXPECT_EQ(system_.imagePathQueries, 2u);

    // The next refresh takes both paths from the cache.
    system_.pathQueries = 0;
    system_.imagePathQueries = 0;
    Refresh();
    EXPECT_EQ(system_.pathQueries + system_.imagePathQueries, 0u);

    // EMERGENCY lowers it, and not the program.
    system_.processes[1].priorityClass = kHigh;
    system_.events.clear();
    EmergencyLowerAllThrough(system_);
    EXPECT_EQ(system_.events,
              (std::vector<Event>{Set(4, kRealtime), Set(8, kBelowNormal), Set(12, kBelowNormal)}));

    // Started between refreshes, the watch sees it as a program a Rule names.
    NewProcessWatch watch;
    RulePathIndex index;
    index.Update(dataFile_.c_str(), FileStamp{1, 1});
    watch.Baseline({{4, 0}, {12, 0}});
    EXPECT_TRUE(watch.NewProgramNamed(system_, index));
    EXPECT_EQ(system_.openHandles, 0);
}

// Windows: an anti-malware scanner opens a file that was just written, for a
// moment, without FILE_SHARE_DELETE; moving another file over it fails with a
// sharing violation until the scan ends. (Wine has no scanner.) Held for
// longer than the retries wait: Compress & Repair leaves the DataFile whole
// and a run the user asked for says so.
TEST_F(WindowsBehaviourTest, ADataFileHeldByAScannerIsLeftWholeAndALoudRunSaysSo) {
    CurrentFolder inFolder(folder_.Path());
    const CompactionFiles files{"Velloran_DEVORA.dta.txt", "Velloran_DataSwap.txt"};
    const std::string before = "C:\\a.exe\r\nHIGH_PRIORITY_CLASS\r\nC:\\a.exe\r\nNULL\r\n";
    WriteFileBytes(files.dataFile, before);
    RecordingHost host;
    host.replaceFails = true;  // held for longer than the move is tried
    CompactDataFile(host, files, false);
    EXPECT_EQ(ReadFileBytes(files.dataFile), before);
    EXPECT_EQ(host.messages,
              (std::vector<RecordedMessage>{{kSwapFailedText, MessageIcon::Warning},
                                            {kCompactionDoneText, MessageIcon::Information}}));
}

// A scanner that lets go within about a second is waited out: the host
// tries the moves again. Wine checks the sharing of one process's handles
// against each other, so that row runs for real, on the program's own host:
// ReplacementTest.ShortHoldsOfOtherProgramsAreWaitedOut (a 200 ms hold of the
// DataFile by a writer, a reader and a scanner, and of the new copy).

}  // namespace

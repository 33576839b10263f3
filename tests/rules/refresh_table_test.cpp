// What one refresh shares: the reading of the DataFile (walked by the
// enforcement pass and by the "Requested Priority" column) and the process
// table (with paths kept across refreshes). Each is checked against what the
// separate line-by-line readers and a fresh pass give.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <unordered_set>
#include <vector>

#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/enforcement_pass.h"
#include "rules/process_table.h"
#include "rules/requested_classes.h"
#include "rules_testkit.h"

namespace {

class SharedReadingTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"shared-reading"};
    std::string dataFile_ = folder_.File("Velloran_DEVORA.dta.txt");

    // The column as the separate reader gives it: strict pairs, last wins.
    std::map<std::string, std::string> FromPairedRules() const {
        std::vector<Rule> rules;
        EXPECT_TRUE(ReadPairedRules(dataFile_.c_str(), &rules));
        std::map<std::string, std::string> expected;
        for (const Rule& rule : rules) {
            expected[rule.path] = rule.className;
        }
        return expected;
    }
    // The column from the shared reading, asked for every path the paired
    // reader knows and for some it does not.
    std::map<std::string, std::string> FromSharedReading(
        const std::map<std::string, std::string>& known) const {
        DataFileLines lines;
        EXPECT_TRUE(lines.Read(dataFile_.c_str()));
        std::unordered_set<std::string_view> keys{"C:\\NOT RUNNING.EXE", "HIGH_PRIORITY_CLASS"};
        for (const auto& rule : known) {
            keys.insert(rule.first);
        }
        const auto found = RequestedClasses(lines, keys);
        return std::map<std::string, std::string>(found.begin(), found.end());
    }
};

// The edge cases of the reading convention, each in the one reading.
TEST_F(SharedReadingTest, RequestedColumnEqualsStrictPairingWithTheLastRuleWinning) {
    const std::string longPath = "C:\\" + std::string(1100, 'x') + ".exe";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"later Rule wins", "c:\\a.exe\nHIGH_PRIORITY_CLASS\nC:\\A.EXE\nidle_priority_class\n"},
        {"blank lines and blanks", "\r\n  C:\\a.exe \t\r\n\r\n\r\nNULL\r\n"},
        {"path without a class at the end", "C:\\a.exe\nHIGH_PRIORITY_CLASS\nC:\\b.exe\n"},
        {"last line without line end", "C:\\a.exe\nHIGH_PRIORITY_CLASS\nC:\\b.exe\nNULL"},
        {"class line names a path", "C:\\a.exe\nC:\\b.exe\nC:\\b.exe\nNORMAL_PRIORITY_CLASS\n"},
        {"line longer than a read", longPath + "\nHIGH_PRIORITY_CLASS\nC:\\a.exe\nNULL\n"},
        {"Ctrl-Z ends the reading",
         "C:\\a.exe\nHIGH_PRIORITY_CLASS\n\x1A"
         "C:\\b.exe\nNULL\n"},
        {"lone CR", "C:\\a.exe\rHIGH_PRIORITY_CLASS\nC:\\b.exe\nNULL\n"},
        {"empty", ""},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dataFile_, c.content);
        const auto expected = FromPairedRules();
        EXPECT_EQ(FromSharedReading(expected), expected) << c.name;
    }
}

TEST_F(SharedReadingTest, RequestedColumnMatchesThePairedReaderOnGeneratedFiles) {
    int withRules = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        RulesGenerator generator(seed);
        WriteFileBytes(dataFile_, generator.DataFile(std::uniform_int_distribution<int>(
                                      0, 40)(generator.Random())));
        const auto expected = FromPairedRules();
        ASSERT_EQ(FromSharedReading(expected), expected) << "seed " << seed;
        withRules += !expected.empty();
    }
    EXPECT_GT(withRules, 300);
}

// The reads of the shared reading against fgets through LineReader, the unit
// every line-by-line reader works in: the same texts, and the same last read.
TEST_F(SharedReadingTest, ReadsAreCutAsFgetsCutsThem) {
    const std::string read1039(1039, 'a');
    const std::string kMark = "\xEF\xBB\xBF";  // UTF-8 byte-order mark
    static const char kWithNul[] = "C:\\a.exe\0tail\nNULL\n";
    std::string acrossBlocks(65535, 'b');  // a CR LF split by the block size
    acrossBlocks += "\r\nC:\\A.EXE\r\nNULL\r\n";
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"1039 bytes and a line end", read1039 + "\nNULL\n"},
        {"1040 bytes", read1039 + "b\nNULL\n"},
        {"1039 bytes at the end", "C:\\a.exe\n" + read1039},
        {"1038 bytes at the end", "C:\\a.exe\n" + read1039.substr(1)},
        {"line end at the end", "C:\\a.exe\nNULL\n"},
        {"no line end at the end", "C:\\a.exe\nNULL"},
        {"blank last line", "C:\\a.exe\nNULL\n   "},
        {"Ctrl-Z",
         "C:\\a.exe\n\x1A"
         "NULL\n"},
        {"NUL inside a line", std::string(kWithNul, sizeof(kWithNul) - 1)},
        {"lone CR", "C:\\a.exe\rNULL\r\n\r"},
        {"CR LF across two blocks", acrossBlocks},
        {"byte-order mark", kMark + "C:\\a.exe\nNULL\n"},
        {"byte-order mark and 1039 bytes", kMark + read1039 + "b\nNULL\n"},
        {"byte-order mark alone", kMark},
        {"byte-order mark and no line end", kMark + "C:\\a.exe"},
        {"part of a byte-order mark", kMark.substr(0, 2) + "C:\\a.exe\nNULL\n"},
        {"byte-order mark inside", "C:\\a.exe\n" + kMark + "NULL\n" + kMark},
    };
    for (const auto& c : cases) {
        WriteFileBytes(dataFile_, c.content);
        std::vector<std::pair<std::string, bool>> expected;
        FILE* file = LiteralOpenDataFile(dataFile_.c_str());
        ASSERT_NE(file, nullptr);
        LineReader reader(file);
        std::unique_ptr<LineReader::Token> token(new LineReader::Token);
        while (reader.Next(token.get())) {
            expected.emplace_back(token->text, token->last);
        }
        fclose(file);
        DataFileLines lines;
        ASSERT_TRUE(lines.Read(dataFile_.c_str()));
        std::vector<std::pair<std::string, bool>> actual;
        for (size_t i = 0; i < lines.Count(); ++i) {
            actual.emplace_back(std::string(lines.Line(i)), lines.IsLast(i));
        }
        EXPECT_EQ(actual, expected) << c.name;
    }
}

TEST_F(SharedReadingTest, AMissingDataFileReadsAsNoLines) {
    DataFileLines lines;
    EXPECT_FALSE(lines.Read(folder_.File("missing.txt").c_str()));
    EXPECT_EQ(lines.Count(), 0u);
    std::string_view line;
    EXPECT_FALSE(DataFileWalk(lines).NextPathLine(&line));
}

// Several refreshes over a process table that changes between them: processes
// end, new ones start, and an id comes back for a new program. A table that
// keeps paths across refreshes must give the same class changes as a fresh
// pass each time, show the same rows, and read only the new processes' paths.
TEST(ProcessPathCacheTest, RefreshesWithKeptPathsEqualFreshPasses) {
    NamedScratchFolder folder("path-cache");
    const std::string dataFile = folder.File("Velloran_DEVORA.dta.txt");
    int reusedIds = 0;
    for (uint32_t seed = 1; seed <= 150; ++seed) {
        RulesGenerator generator(seed);
        WriteFileBytes(dataFile, generator.DataFile(30));
        FakeProcessAccess kept;
        kept.ownPath = generator.OwnPath();
        kept.processes = generator.Processes(20, generator.OwnPath());
        uint64_t clock = 1000;
        for (FakeProcess& process : kept.processes) {
            process.created = ++clock;
        }
        FakeProcessAccess fresh = kept;
        ProcessPathCache cache;
        DataFileLines lines;
        ASSERT_TRUE(lines.Read(dataFile.c_str()));

        for (int refresh = 0; refresh < 6; ++refresh) {
            // Between refreshes: some end, some start, one id is reused.
            std::vector<FakeProcess> next;
            for (const FakeProcess& process : kept.processes) {
                if (generator.Random()() % 5 != 0) {
                    next.push_back(process);
                }
            }
            std::vector<FakeProcess> born = generator.Processes(4, generator.OwnPath());
            uint64_t startedBefore = 0;
            for (FakeProcess& process : born) {
                process.created = ++clock;
                startedBefore += process.openable;
            }
            if (refresh % 2 == 1 && !kept.processes.empty() && !born.empty()) {
                born[0].id = kept.processes.front().id;  // ended above or not: same id, new program
                ++reusedIds;
            }
            next.insert(next.end(), born.begin(), born.end());
            // Ids are unique in a snapshot: a reused id replaces its old holder.
            std::vector<FakeProcess> unique;
            for (auto it = next.rbegin(); it != next.rend(); ++it) {
                if (std::none_of(unique.begin(), unique.end(),
                                 [&](const FakeProcess& p) { return p.id == it->id; })) {
                    unique.insert(unique.begin(), *it);
                }
            }
            kept.processes = unique;
            fresh.processes = unique;
            kept.events.clear();
            fresh.events.clear();
            kept.pathQueries = 0;

            std::vector<std::string> keptRows;
            {
                ProcessTable table(kept, &cache);
                ASSERT_TRUE(table.Take());
                ApplyRequestedPrioritiesToTable(table, lines, kept);
                for (uint32_t i = 0; i < table.Count(); ++i) {
                    if (table.Row(i).pathRead) {
                        keptRows.push_back(table.Path(i) + "|" +
                                           std::to_string(table.Row(i).classValue));
                    }
                }
            }
            std::vector<std::string> freshRows;
            {
                ProcessTable table(fresh, nullptr);
                ASSERT_TRUE(table.Take());
                ApplyRequestedPrioritiesToTable(table, lines, fresh);
                for (uint32_t i = 0; i < table.Count(); ++i) {
                    if (table.Row(i).pathRead) {
                        freshRows.push_back(table.Path(i) + "|" +
                                            std::to_string(table.Row(i).classValue));
                    }
                }
            }
            const std::string where =
                "seed " + std::to_string(seed) + " refresh " + std::to_string(refresh);
            ASSERT_EQ(kept.events, fresh.events) << where;
            ASSERT_EQ(keptRows, freshRows) << where;
            ASSERT_EQ(kept.openHandles, 0) << where;
            if (refresh > 0) {
                // Paths read: the new processes, and those whose path could
                // not be read before (still starting, or never readable).
                uint64_t unreadable = 0;
                for (const FakeProcess& process : kept.processes) {
                    unreadable += process.openable && !process.readable;
                }
                ASSERT_LE(kept.pathQueries, startedBefore + unreadable) << where;
            }
            ASSERT_LE(cache.Size(), kept.processes.size()) << where << ": ended ones dropped";
        }
    }
    EXPECT_GT(reusedIds, 200);
}

// A process whose creation time cannot be read is never taken for another:
// its path is read every time.
TEST(ProcessPathCacheTest, WithoutACreationTimeThePathIsReadEachTime) {
    FakeProcessAccess system;
    system.processes = {{8, "C:\\a.exe", 0x20}};
    ProcessPathCache cache;
    for (int refresh = 0; refresh < 3; ++refresh) {
        ProcessTable table(system, &cache);
        ASSERT_TRUE(table.Take());
    }
    EXPECT_EQ(system.pathQueries, 3u);
    EXPECT_EQ(cache.Size(), 0u);

    system.processes[0].created = 77;
    system.pathQueries = 0;
    for (int refresh = 0; refresh < 3; ++refresh) {
        ProcessTable table(system, &cache);
        ASSERT_TRUE(table.Take());
        EXPECT_EQ(table.Path(0), "C:\\a.exe");
    }
    EXPECT_EQ(system.pathQueries, 1u);
    // The same id for a program started later is a different process.
    system.processes[0] = {8, "C:\\b.exe", 0x20, true, true, 78};
    ProcessTable table(system, &cache);
    ASSERT_TRUE(table.Take());
    EXPECT_EQ(table.Path(0), "C:\\b.exe");
    EXPECT_EQ(system.pathQueries, 2u);
}

}  // namespace

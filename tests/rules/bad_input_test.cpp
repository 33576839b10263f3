// DataFiles no editor should produce: every reader gets through them without
// crash, hang or overflow (the native build runs this under ASan and UBSan),
// and the fast passes still agree with the literal ones.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "rules/compaction.h"
#include "rules/data_file.h"
#include "rules/enforcement_pass.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"
#include "support/current_folder.h"

namespace {

// Members are built in declaration order: the folder exists before inFolder_ makes it current, so
// the bare names in files_ point into it.
class BadInputTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"bad-input"};
    CurrentFolder inFolder_{folder_.Path()};
    CompactionFiles files_{"Velloran_DEVORA.dta.txt", "Velloran_DataSwap.txt"};

    // All four start at 0x20. Process 8's path equals a class line, so a reader that pairs lines
    // wrongly would touch it; 12 has 1039 'A's, the upper-case form of a long-line case's first
    // 1039 bytes; 16 is ownPath in upper case.
    std::vector<FakeProcess> Processes() const {
        return {{4, "C:\\A.EXE", 0x20},
                {8, "HIGH_PRIORITY_CLASS", 0x20},
                {12, std::string(1039, 'A'), 0x20},
                {16, "C:\\TOOLS\\OWN.EXE", 0x20}};
    }

    // Runs every reader on `content`, the fast passes against the literal ones.
    void ExpectAllReadersAgree(const std::string& content, const std::string& name) {
        WriteFileBytes(files_.dataFile, content);
        std::vector<Rule> rules;
        // Any existing content, empty or garbage, must read as true; only a missing file gives
        // false.
        EXPECT_TRUE(ReadPairedRules(files_.dataFile, &rules)) << name;

        FakeProcessAccess literal;
        literal.processes = Processes();
        literal.ownPath = "C:\\Tools\\own.exe";
        // A copy with the same processes, so both passes start equal and their event lists
        // compare.
        FakeProcessAccess fast = literal;
        LiteralApplyRequestedPriorities(literal, literal, files_.dataFile);
        ApplyRequestedPrioritiesFromDataFile(fast, fast, files_.dataFile);
        EXPECT_EQ(fast.EventsOnOthers(), literal.EventsOnOthers()) << name;

        RecordingHost fastHost;
        CompactDataFile(fastHost, files_, false);
        std::string fastResult = ReadFileBytes(files_.dataFile);
        // A refused content checks only the fast run: bytes unchanged and exactly one refusal
        // message. The literal compaction is then skipped.
        const CompactionRefusal refusal = ExpectedRefusal(content);
        if (refusal != CompactionRefusal::None) {
            // Left alone rather than cut to what text mode reads.
            EXPECT_EQ(fastResult, content) << name;
            EXPECT_EQ(fastHost.messages, std::vector<RecordedMessage>{RefusalMessage(refusal)})
                << name;
            return;
        }
        // Written again because the fast compaction replaced the file.
        WriteFileBytes(files_.dataFile, content);
        RecordingHost literalHost;
        LiteralCompactDataFile(literalHost, files_, false);
        EXPECT_EQ(fastResult, ReadFileBytes(files_.dataFile)) << name;
        EXPECT_EQ(fastHost.messages, literalHost.messages) << name;
    }
};

TEST_F(BadInputTest, OddBytesAndLineEnds) {
    const std::string longLine(100 * 1024, 'a');
    // The first row's explicit length keeps the embedded NULs at which a plain literal would stop.
    struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"nul bytes", std::string("C:\\A.EXE\0tail\nHIGH_PRIORITY_CLASS\n\0\0\0\n", 36)},
        {"only nul bytes", std::string(5000, '\0')},
        {"ctrl-z in the middle",
         "C:\\A.EXE\nIDLE_PRIORITY_CLASS\n\x1a"
         "C:\\A.EXE\nHIGH\n"},
        {"ctrl-z first",
         "\x1a"
         "C:\\A.EXE\nIDLE_PRIORITY_CLASS\n"},
        {"carriage returns only", "C:\\A.EXE\rHIGH_PRIORITY_CLASS\rC:\\B.EXE\rNULL\r"},
        {"line of 100 kB", longLine + "\nHIGH_PRIORITY_CLASS\n" + longLine},
        {"line of 100 kB with a process at its first 1039 bytes",
         std::string(1039, 'a') + std::string(2000, 'b') + "\nIDLE_PRIORITY_CLASS\n"},
        {"blank lines of 100 kB", std::string(100 * 1024, ' ') + "\n" + std::string(5000, '\t')},
        {"lone line feeds", std::string(20000, '\n')},
        {"high bytes", "C:\\\xe9t\xe9.exe\n\xff\xfe\nC:\\A.EXE\n\x80HIGH_PRIORITY_CLASS\n"},
    };
    for (const auto& c : cases) {
        ExpectAllReadersAgree(c.content, c.name);
    }
}

TEST_F(BadInputTest, BinaryGarbage) {
    // A fixed seed gives the same 40 files on every run, so a failing round can be reproduced by
    // its number.
    std::mt19937 random(20240611);
    for (int round = 0; round < 40; ++round) {
        std::string content(std::uniform_int_distribution<size_t>(0, 6000)(random), '\0');
        // Mostly random bytes, with enough line feeds and names to pair up.
        for (char& c : content) {
            int roll = std::uniform_int_distribution<int>(0, 99)(random);
            // About one byte in ten is a line feed; the rest may be any byte, NUL, CR and Ctrl-Z
            // included.
            c = roll < 10 ? '\n' : static_cast<char>(random() & 0xFF);
        }
        const char* words[] = {"\nC:\\A.EXE\n", "\nHIGH_PRIORITY_CLASS\n", "\nNULL\n", "\r\n"};
        // Inserts are skipped for a zero-length draw, so an empty file can be among the rounds.
        for (int i = 0; i < 30 && !content.empty(); ++i) {
            size_t at = std::uniform_int_distribution<size_t>(0, content.size())(random);
            content.insert(at, words[i % 4]);
        }
        ExpectAllReadersAgree(content, "garbage round " + std::to_string(round));
    }
}

// Without a DataFile the pass neither changes a process nor asks for one path.
TEST_F(BadInputTest, MissingFileReadsAsNoRules) {
    std::vector<Rule> rules;
    EXPECT_FALSE(ReadPairedRules(files_.dataFile, &rules));
    FakeProcessAccess system;
    system.processes = Processes();
    ApplyRequestedPrioritiesFromDataFile(system, system, files_.dataFile);
    EXPECT_TRUE(system.events.empty());
    EXPECT_EQ(system.pathQueries, 0u);
}

// About 50 MB: 800,000 Rules over 100,000 paths, each path eight times.
TEST_F(BadInputTest, FiftyMegabytes) {
    const char* classes[] = {"HIGH_PRIORITY_CLASS", "IDLE_PRIORITY_CLASS", "NULL",
                             "ABOVE_NORMAL_PRIORITY_CLASS", "FAST"};
    const int kPaths = 100000;
    const int kRepeats = 8;
    std::string content;
    // A pair takes about 70 bytes, e.g. the 53-byte path line plus 21 for HIGH_PRIORITY_CLASS and
    // CR LF, so 800,000 pairs pass 50 MiB.
    content.reserve(52u << 20);
    char line[128];
    for (int round = 0; round < kRepeats; ++round) {
        for (int path = 0; path < kPaths; ++path) {
            snprintf(line, sizeof(line),
                     "C:\\Program Files\\Directory%03d\\Sub\\program%06d.exe\r\n%s\r\n", path % 997,
                     path, classes[(path + round) % 5]);
            content += line;
        }
    }
    ASSERT_GT(content.size(), 50u << 20);
    WriteFileBytes(files_.dataFile, content);

    FakeProcessAccess system;
    // Lower-case paths for the first 64 programs, ids 4 to 256, so matching must ignore case.
    for (uint32_t i = 0; i < 64; ++i) {
        snprintf(line, sizeof(line), "c:\\program files\\directory%03u\\sub\\program%06u.exe",
                 i % 997, i);
        system.processes.push_back({4 * (i + 1), line, 0x20});
    }
    system.ownPath = "C:\\Tools\\own.exe";
    ApplyRequestedPrioritiesFromDataFile(system, system, files_.dataFile);
    // One path query per process, though 800,000 Rules are read.
    EXPECT_EQ(system.pathQueries, 64u);
    EXPECT_EQ(system.noticeCount, 1u);
    for (uint32_t i = 0; i < 64; ++i) {
        // The last round's valid class other than NULL wins within the pass.
        uint32_t expected = 0x20;
        for (int round = 0; round < kRepeats; ++round) {
            const PriorityClassEntry* row = FindClassByName(classes[(i + round) % 5]);
            if (row && !IsNullClass(row)) {
                expected = row->classValue;
            }
        }
        EXPECT_EQ(system.processes[i].priorityClass, expected) << "process " << i;
    }

    RecordingHost host;
    CompactDataFile(host, files_, true);
    std::vector<Rule> rules;
    ASSERT_TRUE(ReadPairedRules(files_.dataFile, &rules));
    ASSERT_EQ(rules.size(), static_cast<size_t>(kPaths));
    std::map<std::string, std::string> classOf;
    for (const Rule& rule : rules) {
        // Comparing the map's size with the Rule count proves that no path appears twice.
        classOf[rule.path] = rule.className;
    }
    ASSERT_EQ(classOf.size(), static_cast<size_t>(kPaths)) << "one Rule per path";
    for (int path = 0; path < kPaths; path += 97) {
        const char* last = nullptr;
        // Eight rounds cycle through all five classes, so every path meets a valid non-NULL class
        // and last is never null.
        for (int round = 0; round < kRepeats; ++round) {
            const PriorityClassEntry* row = FindClassByName(classes[(path + round) % 5]);
            if (row && !IsNullClass(row)) {
                last = row->canonicalName;
            }
        }
        // Compacted paths are written in upper case, so the key is the upper-case form.
        snprintf(line, sizeof(line), "C:\\PROGRAM FILES\\DIRECTORY%03d\\SUB\\PROGRAM%06d.EXE",
                 path % 997, path);
        EXPECT_EQ(classOf[line], last) << line;
    }
    EXPECT_EQ(host.messages.size(), 1u);  // the corrected notice, also when quiet
}

}  // namespace

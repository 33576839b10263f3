// Compress & Repair: the rewritten DataFile, the DataSwap and the messages,
// and the one-pass compaction against the literal algorithm.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "rules/compaction.h"
#include "rules/priority_table.h"
#include "base/user_texts.h"
#include "refusal_cases.h"
#include "rules_testkit.h"
#include "support/current_folder.h"
#include "support/formatted_text.h"

namespace {

const RecordedMessage kDone{kCompactionDoneText, MessageIcon::Information};
const RecordedMessage kCorrected{kCompactionCorrectedText, MessageIcon::Information};
const RecordedMessage kCannotRead{
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DEVORA.dta.txt", "reading"),
    MessageIcon::Warning};
const RecordedMessage kCannotWrite{
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DataSwap.txt", "writing"),
    MessageIcon::Warning};
const RecordedMessage kSwapFailed{kSwapFailedText, MessageIcon::Warning};

using Messages = std::vector<RecordedMessage>;

class CompactionTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"compaction"};
    // Bare names in the current folder, as the program uses them; the
    // messages name them so.
    CurrentFolder inFolder_{folder_.Path()};
    CompactionFiles files_{"Velloran_DEVORA.dta.txt", "Velloran_DataSwap.txt"};
    RecordingHost host_;

    void Compact(const std::string& content, bool quiet) {
        host_.messages.clear();
        WriteFileBytes(files_.dataFile, content);
        CompactDataFile(host_, files_, quiet);
    }
};

TEST_F(CompactionTest, KeepsOneRulePerPathWithItsLastValidClass) {
    struct {
        const char* name;
        std::string before;
        std::string after;
        bool corrected;
    } cases[] = {
        {"last valid class at the first place",
         "c:\\p1.exe\r\nHIGH_PRIORITY_CLASS\r\nC:\\P2.exe\r\nIDLE_PRIORITY_CLASS\r\n"
         "C:\\p1.EXE\r\nNULL\r\n c:\\p1.exe \r\n\r\nabove_normal_priority_class\r\n",
         "C:\\P1.EXE\r\nABOVE_NORMAL_PRIORITY_CLASS\r\nC:\\P2.EXE\r\nIDLE_PRIORITY_CLASS\r\n",
         false},
        {"only NULL rules", "A\nNULL\nB\nnull\n", "", false},
        {"a byte-order mark and a blank line", "\xEF\xBB\xBF\r\n", "", false},
        {"a class that names no row", "A\nFAST\n", "", true},
        {"empty file", "", "", false},
        {"last path line without its class", "A\nNULL\nB\nIDLE_PRIORITY_CLASS\nC\n",
         "B\r\nIDLE_PRIORITY_CLASS\r\n", false},
        {"already compacted", "A\r\nHIGH_PRIORITY_CLASS\r\nB\r\nIDLE_PRIORITY_CLASS\r\n",
         "A\r\nHIGH_PRIORITY_CLASS\r\nB\r\nIDLE_PRIORITY_CLASS\r\n", false},
        {"a missing class line shifts the pairing until the next one",
         "A\nHIGH_PRIORITY_CLASS\nB\nC\nIDLE_PRIORITY_CLASS\nD\nE\nNULL\n"
         "F\nREALTIME_PRIORITY_CLASS\n",
         "A\r\nHIGH_PRIORITY_CLASS\r\nF\r\nREALTIME_PRIORITY_CLASS\r\n", true},
        {"a path equal to a written class line is a duplicate",
         "A\nHIGH_PRIORITY_CLASS\nHIGH_PRIORITY_CLASS\nIDLE_PRIORITY_CLASS\n",
         "A\r\nHIGH_PRIORITY_CLASS\r\n", false},
        {"the final class follows the matching reader", "X\nA\nA\nHIGH_PRIORITY_CLASS\n",
         "A\r\nHIGH_PRIORITY_CLASS\r\n", true},
        {"saved with a byte-order mark, written without",
         "\xEF\xBB\xBF"
         "a\r\nHIGH_PRIORITY_CLASS\r\nB\r\nIDLE_PRIORITY_CLASS\r\n",
         "A\r\nHIGH_PRIORITY_CLASS\r\nB\r\nIDLE_PRIORITY_CLASS\r\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Compact(c.before, false);
        EXPECT_EQ(ReadFileBytes(files_.dataFile), c.after);
        EXPECT_EQ(ReadFileBytes(files_.dataSwap), c.after);
        EXPECT_EQ(host_.messages, (Messages{c.corrected ? kCorrected : kDone}));
        Compact(c.before, true);
        EXPECT_EQ(ReadFileBytes(files_.dataFile), c.after) << "quiet";
        EXPECT_EQ(host_.messages, c.corrected ? Messages{kCorrected} : Messages{}) << "quiet";
    }
}

TEST_F(CompactionTest, WithoutADataFileOnlyALoudRunSpeaks) {
    CompactDataFile(host_, files_, true);
    EXPECT_EQ(host_.messages, Messages{});
    EXPECT_FALSE(FileExists(files_.dataSwap));
    CompactDataFile(host_, files_, false);
    EXPECT_EQ(host_.messages, Messages{kCannotRead});
    EXPECT_FALSE(FileExists(files_.dataFile));
}

TEST_F(CompactionTest, AFailedCopyLeavesTheDataFileAndReportsBeforeTheNotice) {
    // A loud run reports the failure, then its notice; a quiet run that
    // replaced nothing corrected nothing and says nothing. The copy a repair
    // keeps comes first: without it nothing is replaced either.
    const std::string before = "a\nHIGH_PRIORITY_CLASS\na\nIDLE_PRIORITY_CLASS\nb\nSLOW\n";
    for (bool copyFails : {false, true}) {
        SCOPED_TRACE(copyFails ? "the copy fails" : "the replacement fails");
        host_.replaceFails = !copyFails;
        host_.keepFails = copyFails;
        Compact(before, false);
        EXPECT_EQ(host_.messages, (Messages{kSwapFailed, kCorrected}));
        EXPECT_EQ(ReadFileBytes(files_.dataFile), before);
        EXPECT_EQ(ReadFileBytes(files_.dataSwap), "A\r\nIDLE_PRIORITY_CLASS\r\n");
        Compact(before, true);
        EXPECT_EQ(host_.messages, Messages{}) << "quiet";
        EXPECT_EQ(ReadFileBytes(files_.dataFile), before) << "quiet";
        EXPECT_EQ(host_.replacements, 0);
    }
}

TEST_F(CompactionTest, ARepairThatDropsLinesKeepsTheFileAsItWasBesideIt) {
    // Enforcement pairs a path line only when a process matches it, so a
    // Rule after a broken line may still work; the repair's strict pairing
    // drops it. The file as it was, byte for byte, stays beside the
    // DataFile, two generations of it; Rules that are only overridden,
    // NULL Rules and blank lines are no loss and make no copy.
    const std::string longLine = "C:\\" + std::string(1100, 'L') + ".EXE";
    const std::string copyName = std::string(files_.dataFile) + ".before-repair";
    const std::string olderCopyName = copyName + ".old";
    const struct {
        const char* name;
        std::string before;
        std::string after;
        bool corrected;
        bool copied;
    } cases[] = {
        {"a line longer than one read before working Rules",
         "C:\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n" + longLine +
             "\r\nIDLE_PRIORITY_CLASS\r\nC:\\B.EXE\r\nHIGH_PRIORITY_CLASS\r\n",
         "C:\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n", true, true},
        {"a class line missing in mid-file",
         "P1\r\nHIGH_PRIORITY_CLASS\r\nP2\r\nP3\r\nIDLE_PRIORITY_CLASS\r\nP4\r\nHIGH_PRIORITY_"
         "CLASS\r\n",
         "P1\r\nHIGH_PRIORITY_CLASS\r\n", true, true},
        {"a class that names no row", "a\r\nFAST\r\nb\r\nIDLE_PRIORITY_CLASS\r\n",
         "B\r\nIDLE_PRIORITY_CLASS\r\n", true, true},
        {"a last path line without its class", "a\r\nIDLE_PRIORITY_CLASS\r\nb\r\n",
         "A\r\nIDLE_PRIORITY_CLASS\r\n", false, true},
        {"a last path line without its line end", "a\r\nIDLE_PRIORITY_CLASS\r\nb",
         "A\r\nIDLE_PRIORITY_CLASS\r\n", false, true},
        {"a path equal to a written class line",
         "A\nHIGH_PRIORITY_CLASS\nHIGH_PRIORITY_CLASS\nIDLE_PRIORITY_CLASS\n",
         "A\r\nHIGH_PRIORITY_CLASS\r\n", false, true},
        {"overridden, NULL and blank",
         "a\n\nHIGH_PRIORITY_CLASS\nb\nNULL\n\n a \nidle_priority_class\n",
         "A\r\nIDLE_PRIORITY_CLASS\r\n", false, false},
        {"only NULL Rules", "a\r\nNULL\r\n", "", false, false},
        {"empty", "", "", false, false},
    };
    for (bool quiet : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (quiet ? " (quiet)" : ""));
            remove(copyName.c_str());
            remove(olderCopyName.c_str());
            host_.keptCopies = 0;
            Compact(c.before, quiet);
            EXPECT_EQ(ReadFileBytes(files_.dataFile), c.after);
            const Messages notice = c.corrected ? Messages{kCorrected}
                                    : quiet     ? Messages{}
                                                : Messages{kDone};
            EXPECT_EQ(host_.messages, notice);
            EXPECT_EQ(ReadFileBytes(copyName), c.copied ? c.before : "<missing>");
            EXPECT_EQ(host_.keptCopies, c.copied ? 1 : 0);
        }
    }

    // Rotated like the backups: the copy before the last goes one older.
    Compact(cases[0].before, true);
    Compact(cases[1].before, true);
    EXPECT_EQ(ReadFileBytes(copyName), cases[1].before);
    EXPECT_EQ(ReadFileBytes(olderCopyName), cases[0].before);
}

TEST_F(CompactionTest, TheDataFileIsHeldFromBeforeTheReadingUntilTheReplacement) {
    // What another program wrote before the hold began is compacted with
    // the rest; the hold lasts until the file is replaced and ends before
    // any message, which may stay up for long.
    host_.onHold = [&] {
        FILE* writer = fopen(files_.dataFile, "ab");
        ASSERT_NE(writer, nullptr);
        fputs("c:\\written.exe\r\nhigh_priority_class\r\n", writer);
        fclose(writer);
    };
    Compact("a\r\nIDLE_PRIORITY_CLASS\r\nb\r\nFAST\r\n", false);
    EXPECT_EQ(ReadFileBytes(files_.dataFile),
              "A\r\nIDLE_PRIORITY_CLASS\r\nC:\\WRITTEN.EXE\r\nHIGH_PRIORITY_CLASS\r\n");
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"hold", "keep", "replace", "release",
                                                     "message", "release"}));
    EXPECT_EQ(host_.messages, Messages{kCorrected});

    // A DataFile that cannot be held is not read at all.
    host_.onHold = nullptr;
    host_.holdFails = true;
    host_.calls.clear();
    Compact("a\r\nIDLE_PRIORITY_CLASS\r\n", false);
    EXPECT_EQ(host_.messages, Messages{kCannotRead});
    EXPECT_EQ(host_.calls, (std::vector<std::string>{"hold", "release", "message", "release"}));
    EXPECT_EQ(ReadFileBytes(files_.dataFile), "a\r\nIDLE_PRIORITY_CLASS\r\n");
    Compact("a\r\nIDLE_PRIORITY_CLASS\r\n", true);
    EXPECT_EQ(host_.messages, Messages{});
}

TEST_F(CompactionTest, ADataSwapThatCannotBeCreatedLeavesTheDataFile) {
    std::filesystem::create_directory(files_.dataSwap);
    const std::string before = "a\nHIGH_PRIORITY_CLASS\n";
    Compact(before, false);
    EXPECT_EQ(host_.messages, Messages{kCannotWrite});
    Compact(before, true);
    EXPECT_EQ(host_.messages, Messages{});
    EXPECT_EQ(ReadFileBytes(files_.dataFile), before);
}

TEST_F(CompactionTest, ADataFileThatCannotBeReadIsLeftAlone) {
    // A folder in the DataFile's place: opening (Windows) or reading (POSIX) fails.
    std::filesystem::create_directory(files_.dataFile);
    CompactDataFile(host_, files_, false);
    EXPECT_EQ(host_.messages, Messages{kCannotRead});
    EXPECT_TRUE(std::filesystem::is_directory(files_.dataFile));
}

TEST_F(CompactionTest, ContentThatCannotBeReadAsRulesIsNeverDeleted) {
    // Rewriting the file from what text mode reads would delete the rest:
    // such a file is left alone, and a loud run names the cause. The
    // DataSwap of the last run, one more copy of the Rules, stays too.
    // Each kind names its own cause: the map pairs them here, apart from the
    // program's, so that a kind given another's cause fails.
    const std::map<CompactionRefusal, const char*> causes = {
        {CompactionRefusal::TextAfterEndOfFileMark, kRefusalTextAfterEndOfFileMark},
        {CompactionRefusal::NulBytes, kRefusalNulBytes},
        {CompactionRefusal::LoneCarriageReturns, kRefusalLoneCarriageReturns},
        {CompactionRefusal::NoRuleRead, kRefusalNoRuleRead},
    };
    std::map<CompactionRefusal, std::string> messages;
    for (const auto& [refusal, cause] : causes) {
        messages[refusal] =
            FormattedText(kRefusalFormat, "Velloran_DEVORA.dta.txt", cause, kNoChangesSuffix);
    }
    for (const RefusalCase& c : RefusedContents()) {
        SCOPED_TRACE(c.name);
        WriteFileBytes(files_.dataSwap, "last run\r\n");
        Compact(c.content, false);
        EXPECT_EQ(host_.messages, (Messages{{messages.at(c.refusal), MessageIcon::Warning}}));
        EXPECT_EQ(ReadFileBytes(files_.dataFile), c.content);
        EXPECT_EQ(ReadFileBytes(files_.dataSwap), "last run\r\n");
        Compact(c.content, true);
        EXPECT_EQ(host_.messages, Messages{}) << "quiet";
        EXPECT_EQ(ReadFileBytes(files_.dataFile), c.content) << "quiet";
        EXPECT_EQ(host_.replacements, 0);
    }

    // What text mode reads in full is compacted as before: a mark with
    // nothing but line ends behind it hides nothing, nor do CR LF pairs.
    for (const RefusalCase& c : HarmlessContents()) {
        SCOPED_TRACE(c.name);
        Compact(c.content, false);
        EXPECT_EQ(host_.messages, Messages{kDone});
        EXPECT_EQ(ReadFileBytes(files_.dataFile), "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n");
    }
}

TEST_F(CompactionTest, TheDataFileIsReplacedInOneStepAndTheDataSwapStays) {
    // The content reaches the DataFile through the host's one-step
    // replacement, never by writing into the DataFile itself.
    Compact("a\nHIGH_PRIORITY_CLASS\nb\nNULL\n", false);
    EXPECT_EQ(host_.replacements, 1);
    EXPECT_EQ(ReadFileBytes(files_.dataFile), "A\r\nHIGH_PRIORITY_CLASS\r\n");
    EXPECT_EQ(ReadFileBytes(files_.dataSwap), "A\r\nHIGH_PRIORITY_CLASS\r\n");
}

TEST_F(CompactionTest, OnePassCompactionMatchesTheLiteralAlgorithm) {
    // Both run on the same names in turn: the messages name the files.
    int nonEmpty = 0;
    int corrected = 0;
    int refused = 0;
    for (uint32_t seed = 1; seed <= 400; ++seed) {
        RulesGenerator generator(seed);
        // Most files without lone carriage returns, which are refused.
        generator.loneCarriageReturns = seed % 8 == 0;
        int rules = std::uniform_int_distribution<int>(0, 30)(generator.Random());
        std::string content = generator.DataFile(rules);
        bool quiet = seed % 2 == 0;

        WriteFileBytes(files_.dataFile, content);
        remove(files_.dataSwap);
        RecordingHost fast;
        CompactDataFile(fast, files_, quiet);
        const CompactionRefusal refusal = ExpectedRefusal(content);
        if (refusal != CompactionRefusal::None) {
            ASSERT_EQ(ReadFileBytes(files_.dataFile), content) << "seed " << seed;
            ASSERT_EQ(fast.messages, quiet ? Messages{} : Messages{RefusalMessage(refusal)})
                << "seed " << seed;
            ++refused;
            continue;
        }
        std::string fastSwap = ReadFileBytes(files_.dataSwap);
        ASSERT_EQ(ReadFileBytes(files_.dataFile), fastSwap) << "seed " << seed;

        WriteFileBytes(files_.dataFile, content);
        remove(files_.dataSwap);
        RecordingHost literal;
        LiteralCompactDataFile(literal, files_, quiet);

        ASSERT_EQ(ReadFileBytes(files_.dataSwap), fastSwap) << "seed " << seed;
        ASSERT_EQ(ReadFileBytes(files_.dataFile), fastSwap) << "seed " << seed;
        ASSERT_EQ(fast.messages, literal.messages) << "seed " << seed;
        nonEmpty += !fastSwap.empty();
        corrected += !literal.messages.empty() && literal.messages.back() == kCorrected;
    }
    EXPECT_GT(nonEmpty, 300);
    EXPECT_GT(corrected, 100);
    EXPECT_GT(refused, 0);
}

}  // namespace

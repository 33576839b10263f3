// Writes that really fail: this suite runs under a file-size limit (see
// CMakeLists.txt), so a write past DEVORA_FILE_SIZE_LIMIT bytes fails the way
// a full disk makes it fail, part of the data written and the rest refused.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "rules/compaction.h"
#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "rules/rule_appender.h"
#include "base/user_texts.h"
#include "rules_testkit.h"
#include "support/current_folder.h"
#include "support/formatted_text.h"

#ifdef _WIN32
#include <windows.h>

#include "rules/win32/append_rule.h"
#include "rules/win32/compress_repair.h"
#include "support/box_checks.h"
#endif

namespace {

// The warning a loud Compress & Repair is expected to show when the DataSwap cannot be written,
// built from the same format constant the program uses.
const std::string kCannotWrite =
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DataSwap.txt", "writing");

// Yields 0 when the variable is unset; SetUp then fails the test, which also keeps expressions
// like Limit() - 200 from wrapping around as size_t.
size_t Limit() {
    const char* limit = getenv("DEVORA_FILE_SIZE_LIMIT");
    return limit ? strtoul(limit, nullptr, 10) : 0;
}

// A DataFile of Rules with bare line feeds, just under the limit: written
// back with CR LF it no longer fits.
std::string RulesUnderTheLimit() {
    // Each Rule is 34 bytes with bare line feeds and 36 with CR LF. With a limit of 10000, the
    // loop stops at 288 Rules (9792 bytes, since one more would pass 9800). Written back with CR
    // LF, they would take 10368 bytes.
    std::string content;
    for (int i = 0;; ++i) {
        char rule[64];
        snprintf(rule, sizeof(rule), "C:\\P%05d.EXE\nHIGH_PRIORITY_CLASS\n", i);
        if (content.size() + strlen(rule) > Limit() - 200) {
            return content;
        }
        content += rule;
    }
}

class WriteFailureTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GT(Limit(), 4096u) << "run through CTest: it sets the file-size limit";
    }

    NamedScratchFolder folder_{"write-failure"};
    CurrentFolder inFolder_{folder_.Path()};
    CompactionFiles files_{"Velloran_DEVORA.dta.txt", "Velloran_DataSwap.txt"};
};

// stdio may buffer the refused bytes, so the failure can show either as a short fwrite or only at
// fflush; both are counted. The file must then hold exactly Limit() bytes.
TEST_F(WriteFailureTest, TheLimitReallyMakesWritesFail) {
    FILE* file = fopen("probe.bin", "wb");
    ASSERT_NE(file, nullptr);
    std::string block(Limit() + 100, 'x');
    size_t written = fwrite(block.data(), 1, block.size(), file);
    bool failed = written < block.size() || fflush(file) != 0;
    fclose(file);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ReadFileBytes("probe.bin").size(), Limit());
}

TEST_F(WriteFailureTest, AppendRuleRestoresTheFileOnAFailedWrite) {
    // Room for part of the Rule only.
    std::string before = "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n";
    // The file is 31 bytes of Rule, then padding and "\r\n", for a total of Limit() - 10 bytes.
    // The new Rule is far longer than 10 bytes, so its write is cut partway through.
    before += std::string(Limit() - before.size() - 12, ' ') + "\r\n";
    ASSERT_TRUE(WriteFileBytes(files_.dataFile, before));
    char path[] = "C:\\Program Files\\Game\\game.exe";
    char className[] = "HIGH_PRIORITY_CLASS";
    EXPECT_EQ(AppendRuleToFile(files_.dataFile, path, className), AppendResult::WriteFailed);
    EXPECT_EQ(ReadFileBytes(files_.dataFile), before);
}

// Both runs must leave the DataFile byte for byte as it was, while the DataSwap stops at the
// limit. Only the run that is not quiet shows the warning; the quiet one shows nothing.
TEST_F(WriteFailureTest, CompactionLeavesTheDataFileWhenTheDataSwapCannotBeWritten) {
    const std::string before = RulesUnderTheLimit();
    for (bool quiet : {false, true}) {
        ASSERT_TRUE(WriteFileBytes(files_.dataFile, before));
        RecordingHost host;
        CompactDataFile(host, files_, quiet);
        EXPECT_EQ(ReadFileBytes(files_.dataFile), before) << "quiet " << quiet;
        EXPECT_EQ(ReadFileBytes(files_.dataSwap).size(), Limit()) << "the DataSwap was cut short";
        std::vector<RecordedMessage> expected;
        if (!quiet) {
            expected.push_back({kCannotWrite, MessageIcon::Warning});
        }
        EXPECT_EQ(host.messages, expected) << "quiet " << quiet;
    }
}

// The same cut DataSwap without the check: the DataFile ends at exactly Limit() bytes and fewer
// Rules can be paired from it than before.
TEST_F(WriteFailureTest, TheLiteralAlgorithmWouldHaveLostTheRules) {
    // What the guard prevents: the cut DataSwap copied over the DataFile.
    const std::string before = RulesUnderTheLimit();
    ASSERT_TRUE(WriteFileBytes(files_.dataFile, before));
    std::vector<Rule> rulesBefore;
    ASSERT_TRUE(ReadPairedRules(files_.dataFile, &rulesBefore));
    RecordingHost host;
    LiteralCompactDataFile(host, files_, true);
    std::vector<Rule> rulesAfter;
    ASSERT_TRUE(ReadPairedRules(files_.dataFile, &rulesAfter));
    EXPECT_EQ(ReadFileBytes(files_.dataFile).size(), Limit());
    EXPECT_LT(rulesAfter.size(), rulesBefore.size());
}

#ifdef _WIN32

TEST_F(WriteFailureTest, TheProgramReportsBothFailuresInItsBoxes) {
    BoxAnswerer answerer;
    std::string before = "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n";
    before += std::string(Limit() - before.size() - 12, ' ') + "\r\n";
    ASSERT_TRUE(WriteFileBytes(kDataFileName, before));
    char path[] = "C:\\Program Files\\Game\\game.exe";
    char className[] = "HIGH_PRIORITY_CLASS";
    // The window handle is nullptr, so the boxes have no owner; the answerer records each box in
    // the order shown.
    AppendRule(nullptr, path, className);
    EXPECT_EQ(ReadFileBytes(kDataFileName), before);

    const std::string rules = RulesUnderTheLimit();
    ASSERT_TRUE(WriteFileBytes(kDataFileName, rules));
    // Only one kCannotWrite box is expected, so the quiet run shows none and leaves the file
    // untouched as well.
    CompressAndRepairDataFile(nullptr, false);
    CompressAndRepairDataFile(nullptr, true);
    EXPECT_EQ(ReadFileBytes(kDataFileName), rules);

    EXPECT_BOXES(answerer.Seen(), {{kAppendFailedText, BoxIcon::Warning, nullptr},
                                   {kCannotWrite, BoxIcon::Warning, nullptr}});
}

#endif

}  // namespace

// AppendRuleToFile: what reaches the DataFile, byte for byte.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rules/data_file.h"
#include "rules/rule_appender.h"
#include "rules_testkit.h"

namespace {

// As an editor writes it at the start of a file saved as "UTF-8 with BOM".
const std::string kMark = "\xEF\xBB\xBF";

// Each test gets its own scratch folder; the fixture only names the DataFile inside it and never
// creates it.
class AppendRuleTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"append"};
    std::string dataFile_ = folder_.File("Velloran_DEVORA.dta.txt");

    // Takes both texts by value and passes writable buffers, because AppendRuleToFile trims them
    // in place; the callers' strings are left as they were.
    AppendResult Append(std::string path, std::string className) {
        // The pushed NUL lies inside the string's own bytes, so the char* handed on is terminated
        // by a byte the string itself holds.
        path.push_back('\0');
        className.push_back('\0');
        return AppendRuleToFile(dataFile_.c_str(), &path[0], &className[0]);
    }
};

// Each row gives the bytes before, the two texts, the result and the exact bytes after. A last
// line without its line end gets CR LF first: "A\r\nIDLE_PRIORITY_CLASS" plus B and NULL ends in
// "CLASS\r\nB\r\nNULL\r\n", not with B joined to the class line. Bare LF ends and a byte-order
// mark stay; a trailing Ctrl-Z with only blanks and line ends behind it is cut.
TEST_F(AppendRuleTest, WritesTrimmedTextsAsTheyCameWithCrLf) {
    struct {
        const char* name;
        std::string before;  // "-" for no file
        std::string path;
        std::string className;
        AppendResult result;
        std::string after;  // "-" for no file
    } cases[] = {
        {"creates the file", "-", "C:\\Tools\\a.exe", "HIGH_PRIORITY_CLASS", AppendResult::Written,
         "C:\\Tools\\a.exe\r\nHIGH_PRIORITY_CLASS\r\n"},
        {"keeps letter case, trims blanks and line feeds", "-", "  \tc:\\x y\\b.exe \n",
         "\tnull \n", AppendResult::Written, "c:\\x y\\b.exe\r\nnull\r\n"},
        {"appends after earlier rules", "A\r\nIDLE_PRIORITY_CLASS\r\n", "B", "NULL",
         AppendResult::Written, "A\r\nIDLE_PRIORITY_CLASS\r\nB\r\nNULL\r\n"},
        {"ends a last line that lacks its line end", "A\r\nIDLE_PRIORITY_CLASS", "B", "NULL",
         AppendResult::Written, "A\r\nIDLE_PRIORITY_CLASS\r\nB\r\nNULL\r\n"},
        {"bare line feed at the end is a line end", "A\nNULL\n", "B", "NULL", AppendResult::Written,
         "A\nNULL\nB\r\nNULL\r\n"},
        {"drops a ctrl-z at the end", "A\r\nNULL\r\n\x1a", "B", "NULL", AppendResult::Written,
         "A\r\nNULL\r\nB\r\nNULL\r\n"},
        {"drops a ctrl-z followed by blanks and line ends", "A\r\nNULL\r\n\x1a\r\n \t\x1a\n", "B",
         "NULL", AppendResult::Written, "A\r\nNULL\r\nB\r\nNULL\r\n"},
        {"drops a ctrl-z after a last line without line end", "A\r\nNULL\x1a\r\n", "B", "NULL",
         AppendResult::Written, "A\r\nNULL\r\nB\r\nNULL\r\n"},
        {"drops a ctrl-z that is all there is", "\x1a\r\n", "B", "NULL", AppendResult::Written,
         "B\r\nNULL\r\n"},
        {"text behind a ctrl-z: nothing written",
         "A\r\nNULL\r\n\x1a"
         "C\r\nNULL\r\n",
         "B", "NULL", AppendResult::HiddenByEndOfFileMark,
         "A\r\nNULL\r\n\x1a"
         "C\r\nNULL\r\n"},
        {"a byte-order mark alone is no line", kMark, "B", "NULL", AppendResult::Written,
         kMark + "B\r\nNULL\r\n"},
        {"a byte-order mark is kept", kMark + "A\r\nNULL", "B", "NULL", AppendResult::Written,
         kMark + "A\r\nNULL\r\nB\r\nNULL\r\n"},
        {"a byte-order mark and a ctrl-z", kMark + "\x1a", "B", "NULL", AppendResult::Written,
         kMark + "B\r\nNULL\r\n"},
        {"blank path writes nothing", "-", " \t \n", "HIGH_PRIORITY_CLASS",
         AppendResult::NothingToWrite, "-"},
        {"blank class writes nothing", "A\r\nNULL\r\n", "B", "  ", AppendResult::NothingToWrite,
         "A\r\nNULL\r\n"},
    };
    // Every row starts from no file; remove fails harmlessly when there is none.
    for (const auto& c : cases) {
        remove(dataFile_.c_str());
        if (c.before != "-") {
            ASSERT_TRUE(WriteFileBytes(dataFile_, c.before)) << c.name;
        }
        EXPECT_EQ(Append(c.path, c.className), c.result) << c.name;
        // A blank path or class must not even create the file, so "-" checks that it is absent
        // rather than empty.
        if (c.after == "-") {
            EXPECT_FALSE(FileExists(dataFile_)) << c.name;
        } else {
            EXPECT_EQ(ReadFileBytes(dataFile_), c.after) << c.name;
        }
    }
}

// Each before is written over the last one and only the last Rule is checked; the reader returns
// the path in upper case, so "C:\\b.exe" comes back as "C:\\B.EXE".
TEST_F(AppendRuleTest, TheReadersSeeEveryRuleThatWasWritten) {
    // A Rule behind a Ctrl-Z would be invisible: either the readers see it,
    // or it is reported as not written.
    const std::string befores[] = {
        "",
        "A\r\nNULL\r\n",
        "A\r\nNULL",
        "A\r\nNULL\r\n\x1a",
        "A\r\nNULL\r\n\x1a \r\n\t\r\n",
        "\x1a\n\n",
        "A\r\nNULL\r\n\x1a\x1a\r\n\x1a",
        kMark,
        kMark + "A\r\nNULL",
        kMark + "\x1a\r\n",
    };
    for (const std::string& before : befores) {
        ASSERT_TRUE(WriteFileBytes(dataFile_, before));
        ASSERT_EQ(Append("C:\\b.exe", "HIGH_PRIORITY_CLASS"), AppendResult::Written);
        std::vector<Rule> rules;
        ASSERT_TRUE(ReadPairedRules(dataFile_.c_str(), &rules));
        ASSERT_FALSE(rules.empty()) << before;
        EXPECT_EQ(rules.back().path, "C:\\B.EXE") << before;
        EXPECT_EQ(rules.back().className, "HIGH_PRIORITY_CLASS") << before;
    }
}

// Fixed char arrays act as a C caller's buffers: after the call the blanks and line feed are gone
// from the arrays themselves.
TEST_F(AppendRuleTest, TrimsTheCallersBuffersInPlace) {
    char path[64] = "  C:\\a.exe \n";
    char className[64] = "\tHIGH_PRIORITY_CLASS ";
    EXPECT_EQ(AppendRuleToFile(dataFile_.c_str(), path, className), AppendResult::Written);
    EXPECT_STREQ(path, "C:\\a.exe");
    EXPECT_STREQ(className, "HIGH_PRIORITY_CLASS");
}

// Appending does not look for an earlier Rule of the same path: both pairs stay, in the order
// written.
TEST_F(AppendRuleTest, TwoAppendsForOnePathLeaveTwoRules) {
    EXPECT_EQ(Append("C:\\a.exe", "HIGH_PRIORITY_CLASS"), AppendResult::Written);
    EXPECT_EQ(Append("C:\\a.exe", "IDLE_PRIORITY_CLASS"), AppendResult::Written);
    EXPECT_EQ(ReadFileBytes(dataFile_),
              "C:\\a.exe\r\nHIGH_PRIORITY_CLASS\r\nC:\\a.exe\r\nIDLE_PRIORITY_CLASS\r\n");
}

TEST_F(AppendRuleTest, AFileThatCannotBeOpenedIsReported) {
    // A folder of the DataFile's name cannot be opened for appending.
    std::string folderName = folder_.File("Velloran_DEVORA.dta.txt");
    remove(folderName.c_str());
    // Moves a fresh scratch folder onto the DataFile's name; the assertion also passes if the
    // rename fails but something already exists there.
    NamedScratchFolder unused{"unused"};
    ASSERT_TRUE(std::rename(unused.Path().c_str(), folderName.c_str()) == 0 ||
                FileExists(folderName));
    EXPECT_EQ(Append("C:\\a.exe", "HIGH_PRIORITY_CLASS"), AppendResult::OpenFailed);
}

}  // namespace

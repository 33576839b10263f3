// The DataFile reading convention, text mode, and the strict pairing of Rules.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "rules/data_file.h"
#include "base/text_helpers.h"
#include "rules_testkit.h"

namespace {

// Every helper writes its bytes to the same data.txt through Put and then reads them back by one
// route: raw text mode, strict pairing into Rules, or path lines alone. Each call therefore
// replaces what the previous call wrote.
class DataFileTest : public ::testing::Test {
protected:
    NamedScratchFolder folder_{"data-file"};

    // A failed write is only a non-fatal expectation, so the name is returned anyway and the
    // reading step runs on whatever the file holds.
    std::string Put(const std::string& bytes) {
        std::string name = folder_.File("data.txt");
        EXPECT_TRUE(WriteFileBytes(name, bytes));
        return name;
    }

    // Everything text mode hands to the reader.
    std::string ReadAsText(const std::string& bytes) {
        // Opened with "rt", so every byte passes through OpenTextFile's text translation; the
        // first test's cases show what that does to CR LF, bare CR, NUL and Ctrl-Z.
        FILE* file = OpenTextFile(Put(bytes).c_str(), "rt");
        EXPECT_NE(file, nullptr);
        std::string text;
        char buffer[3000];
        size_t got;
        // Reads until fread returns 0, so a 4097-byte input comes back in two chunks; the appended
        // result does not depend on where the chunks split.
        while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
            text.append(buffer, got);
        }
        fclose(file);
        return text;
    }

    // Each Rule is rendered as "path=class", e.g. "C:\\A.EXE=HIGH_PRIORITY_CLASS", so a case table
    // compares whole pairs as plain strings in file order.
    std::vector<std::string> Paired(const std::string& bytes) {
        std::vector<Rule> rules;
        EXPECT_TRUE(ReadPairedRules(Put(bytes).c_str(), &rules));
        std::vector<std::string> pairs;
        for (const Rule& rule : rules) {
            pairs.push_back(rule.path + "=" + rule.className);
        }
        return pairs;
    }

    // Every line NextPathLine yields when no line is ever taken as a class.
    std::vector<std::string> PathLinesOnly(const std::string& bytes) {
        FILE* file = OpenDataFileForReading(Put(bytes).c_str());
        std::vector<std::string> lines;
        char line[kLineLength];
        // Every line goes through NextPathLine and none is consumed as a class, so the result
        // shows which lines that reader treats as paths and where it stops at the end.
        while (NextPathLine(file, line)) {
            lines.push_back(line);
        }
        fclose(file);
        return lines;
    }
};

using Lines = std::vector<std::string>;

// As an editor writes it at the start of a file saved as "UTF-8 with BOM".
const std::string kMark = "\xEF\xBB\xBF";

// Only a CR directly followed by LF is dropped: "a\r\r\n" keeps one CR. Ctrl-Z ends the text even
// when CR LF would follow, so "a\r\x1a\n" gives "a\r". The last case puts the CR at offset 4095
// and the LF at offset 4096.
TEST_F(DataFileTest, TextModeReadsCrLfAndLfAsLineEndsAndStopsAtCtrlZ) {
    struct {
        const char* name;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"crlf", "a\r\nb\r\n", "a\nb\n"},
        {"lf", "a\nb\n", "a\nb\n"},
        {"bare cr stays", "a\rb\r", "a\rb\r"},
        {"cr cr lf", "a\r\r\n", "a\r\n"},
        {"ctrl-z ends the file",
         std::string("a\r\nb\x1a"
                     "c\r\nd\r\n"),
         "a\nb"},
        {"cr before ctrl-z", std::string("a\r\x1a\n"), "a\r"},
        {"nul bytes pass", std::string("a\0b\r\n", 5), std::string("a\0b\n", 4)},
        {"crlf across the raw buffer", std::string(4095, 'x') + "\r\n" + "y",
         std::string(4095, 'x') + "\ny"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReadAsText(c.bytes), c.text) << c.name;
    }
}

// Each LF written becomes CR LF, the one of the empty line included. "a+t" writes after the
// existing bytes, and a later "w+t" truncates the file to zero bytes.
TEST_F(DataFileTest, TextModeWritesCrLfForEveryLineFeed) {
    std::string name = folder_.File("written.txt");
    FILE* file = OpenTextFile(name.c_str(), "w+t");
    ASSERT_NE(file, nullptr);
    fputs("a\nb\n\n", file);
    fclose(file);
    EXPECT_EQ(ReadFileBytes(name), "a\r\nb\r\n\r\n");
    file = OpenTextFile(name.c_str(), "a+t");
    ASSERT_NE(file, nullptr);
    fputs("c\n", file);
    fclose(file);
    EXPECT_EQ(ReadFileBytes(name), "a\r\nb\r\n\r\nc\r\n");
    // Emptied on the next "w+t".
    file = OpenTextFile(name.c_str(), "w+t");
    fclose(file);
    EXPECT_EQ(ReadFileBytes(name), "");
}

// The trailing Ctrl-Z is removed before the append, so B follows the last CR LF directly; left in
// place, it would end text-mode reading before B.
TEST_F(DataFileTest, AppendingDropsACtrlZAtTheEnd) {
    std::string name = Put("A\r\nHIGH_PRIORITY_CLASS\r\n\x1a");
    FILE* file = OpenTextFile(name.c_str(), "a+t");
    ASSERT_NE(file, nullptr);
    fputs("B\n", file);
    fclose(file);
    EXPECT_EQ(ReadFileBytes(name), "A\r\nHIGH_PRIORITY_CLASS\r\nB\r\n");
}

// Lines pair in order, path then class, with no check of the class. In "missing class shifts the
// pairing", A,B,HIGH,C,IDLE gives (A,B) and (HIGH,C), and IDLE is an unpaired path. Text is
// trimmed of blanks and tabs and uppercased. A class line without a line end is used, and a path
// line without one is not.
TEST_F(DataFileTest, RulesArePairedStrictly) {
    // An 1100-byte line is read as 1039 + 61 bytes, so its two parts form a path and a class on
    // their own, and the NULL after them is left unpaired.
    const std::string longLine = std::string(1100, 'p');
    struct {
        const char* name;
        std::string bytes;
        Lines pairs;
    } cases[] = {
        {"empty file", "", {}},
        {"blank lines only", "\r\n  \r\n\t\n\n", {}},
        {"blank lines inside a rule",
         "c:\\a.exe\r\n\r\n  \r\nhigh_priority_class\r\n",
         {"C:\\A.EXE=HIGH_PRIORITY_CLASS"}},
        {"blanks and tabs around",
         " \tC:\\A B\\x.exe \t\n\tIDLE_PRIORITY_CLASS  \n",
         {"C:\\A B\\X.EXE=IDLE_PRIORITY_CLASS"}},
        {"last path line has a line end but no class", "A\nNULL\nB\n", {"A=NULL"}},
        {"class line without line end is used",
         "A\nHIGH_PRIORITY_CLASS",
         {"A=HIGH_PRIORITY_CLASS"}},
        {"path line without line end is ignored", "A\nNULL\nB", {"A=NULL"}},
        {"path line without line end after blanks", "A\nNULL\n\n  B", {"A=NULL"}},
        {"class not validated", "A\nxyz\n", {"A=XYZ"}},
        {"missing class shifts the pairing",
         "A\nB\nHIGH_PRIORITY_CLASS\nC\nIDLE_PRIORITY_CLASS\n",
         {"A=B", "HIGH_PRIORITY_CLASS=C"}},
        {"line of 1100 bytes is two lines",
         longLine + "\nNULL\n",
         {std::string(1039, 'P') + "=" + std::string(61, 'P')}},
        {"carriage returns alone do not end lines", "A\rNULL\rB\rNULL\r", {}},
        {"carriage return inside a line stays", "A\r\r\nNULL\r\n", {"A\r=NULL"}},
        {"nul cuts a line", std::string("A\0junk\nNULL\n", 12), {"A=NULL"}},
        {"ctrl-z ends the rules",
         std::string("A\nNULL\n\x1a"
                     "B\nNULL\n"),
         {"A=NULL"}},
        {"ctrl-z right after a class line", std::string("A\nNULL\x1a"), {"A=NULL"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Paired(c.bytes), c.pairs) << c.name;
    }
}

// Only at the very start of the file is the mark no text.
TEST_F(DataFileTest, AByteOrderMarkAtTheStartIsNoPartOfTheFirstPath) {
    // Only the exact three bytes at offset 0 are skipped. A second mark, a mark later in the file,
    // and a one- or two-byte prefix of it stay in the text and are not uppercased, as the expected
    // pairs show.
    struct {
        const char* name;
        std::string bytes;
        Lines pairs;
    } cases[] = {
        {"before the first path",
         kMark + "c:\\a.exe\r\nhigh_priority_class\r\n",
         {"C:\\A.EXE=HIGH_PRIORITY_CLASS"}},
        {"before a blank line", kMark + "\r\nA\r\nNULL\r\n", {"A=NULL"}},
        {"before a line of 1100 bytes",
         kMark + std::string(1100, 'p') + "\nNULL\n",
         {std::string(1039, 'P') + "=" + std::string(61, 'P')}},
        {"all there is", kMark, {}},
        {"before a ctrl-z", kMark + "\x1a" + "A\nNULL\n", {}},
        {"a second mark is text", kMark + kMark + "A\r\nNULL\r\n", {kMark + "A=NULL"}},
        {"inside the file it is text", "A\r\n" + kMark + "NULL\r\n", {"A=" + kMark + "NULL"}},
        {"part of a mark is text",
         kMark.substr(0, 2) + "A\r\nNULL\r\n",
         {kMark.substr(0, 2) + "A=NULL"}},
        {"its first byte alone is text",
         kMark.substr(0, 1) + "\nNULL\n",
         {kMark.substr(0, 1) + "=NULL"}},
        {"its first byte before a ctrl-z", kMark.substr(0, 1) + "\x1a" + "A\nNULL\n", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Paired(c.bytes), c.pairs) << c.name;
    }
}

// Blank lines are skipped and text is uppercased. The last line is dropped when the read that got
// it reached the end. A 1039-byte read fills the buffer before the end is seen, so it is still
// kept; with 1040 bytes, the 1039-byte part is kept and the final byte, read at the end, is
// dropped.
TEST_F(DataFileTest, PathLinesEndAtTheLastReadThatReachesTheEnd) {
    struct {
        const char* name;
        std::string bytes;
        Lines lines;
    } cases[] = {
        {"every line a path line", "a\nb\n\nc\n", {"A", "B", "C"}},
        {"last line without line end", "a\nb", {"A"}},
        {"blank last line without line end", "a\n   ", {"A"}},
        // A 1039-byte read stops at the buffer and does not see the end yet.
        {"1039 bytes without line end", std::string(1039, 'x'), {std::string(1039, 'X')}},
        {"1040 bytes without line end", std::string(1040, 'x'), {std::string(1039, 'X')}},
        {"after a byte-order mark", kMark + "a\nb\n", {"A", "B"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathLinesOnly(c.bytes), c.lines) << c.name;
    }
}

TEST_F(DataFileTest, NextNonEmptyLineYieldsEmptyAtTheEnd) {
    FILE* file = OpenDataFileForReading(Put("A\n\n  \n").c_str());
    ASSERT_NE(file, nullptr);
    char line[kLineLength];
    ASSERT_TRUE(NextPathLine(file, line));
    EXPECT_STREQ(line, "A");
    // The buffer is filled with other text first, so the next check proves that NextNonEmptyLine
    // writes an empty string when only blank lines remain, rather than leaving the buffer as it
    // was.
    strcpy(line, "stale");
    NextNonEmptyLine(file, line);
    EXPECT_STREQ(line, "");
    EXPECT_FALSE(NextPathLine(file, line));
    fclose(file);
}

// On a missing file ReadPairedRules returns false and still empties the output, so the Rule placed
// there beforehand must be gone.
TEST_F(DataFileTest, MissingFileHasNoRules) {
    std::vector<Rule> rules = {Rule{"X", "Y"}};
    EXPECT_FALSE(ReadPairedRules(folder_.File("missing.txt").c_str(), &rules));
    EXPECT_TRUE(rules.empty());
}

// Tokens are the non-empty trimmed uppercased lines. last is true on the token whose read reached
// the end, as with "b" before a Ctrl-Z or " b" without a line end. Trailing blanks give no token,
// so the flag of "A" is kept, and it is false.
TEST_F(DataFileTest, LineReaderAgreesWithTheReadingConvention) {
    // Tokens: non-empty lines; `last` marks the read that reached the end.
    struct {
        const char* name;
        std::string bytes;
        Lines tokens;
        bool lastMarked;
    } cases[] = {
        {"ends with line end", "a\n\n b \n", {"A", "B"}, false},
        {"ends without line end", "a\n\n b", {"A", "B"}, true},
        {"ends in blanks", "a\n  ", {"A"}, false},
        {"ctrl-z",
         std::string("a\nb\x1a"
                     "c\n"),
         {"A", "B"},
         true},
        {"byte-order mark", kMark + "a\n", {"A"}, false},
        {"byte-order mark alone", kMark, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FILE* file = OpenDataFileForReading(Put(c.bytes).c_str());
        LineReader reader(file);
        LineReader::Token token;
        Lines tokens;
        bool lastMarked = false;
        while (reader.Next(&token)) {
            tokens.push_back(token.text);
            // Only the flag of the final token is kept, because earlier tokens are expected never
            // to carry it.
            lastMarked = token.last;
        }
        EXPECT_FALSE(reader.Failed());
        fclose(file);
        EXPECT_EQ(tokens, c.tokens);
        EXPECT_EQ(lastMarked, c.lastMarked);
    }
}

// The result runs up to and including the last backslash, e.g. "C:\\Tools\\prog.exe" gives
// "C:\\Tools\\".
TEST(FolderOfPath, KeepsTheFolderWithItsBackslash) {
    struct {
        const char* path;
        const char* folder;
    } cases[] = {
        {"C:\\Tools\\prog.exe", "C:\\Tools\\"},
        {"D:\\prog.exe", "D:\\"},
        {"\\\\server\\share\\prog.exe", "\\\\server\\share\\"},
        {"\\prog.exe", "\\"},
        {"prog.exe", "p"},
        {"", ""},
    };
    for (const auto& c : cases) {
        char folder[260];
        // Filling the buffer with 'x' first makes any byte past the terminator that FolderOfPath
        // left unwritten fail the zero check below.
        memset(folder, 'x', sizeof(folder));
        FolderOfPath(c.path, folder, sizeof(folder));
        EXPECT_STREQ(folder, c.folder) << c.path;
        for (size_t i = strlen(c.folder); i < sizeof(folder); ++i) {
            ASSERT_EQ(folder[i], '\0') << c.path << " byte " << i;
        }
    }
}

// The 400-byte folder does not fit in 260 bytes, and the expected result is "C:\\", the only
// backslash within the bounded part of the path.
TEST(FolderOfPath, BoundsALongPath) {
    std::string path = "C:\\" + std::string(400, 'd') + "\\prog.exe";
    char folder[260];
    FolderOfPath(path.c_str(), folder, sizeof(folder));
    EXPECT_STREQ(folder, "C:\\");
}

}  // namespace

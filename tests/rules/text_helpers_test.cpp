/*
 * Tests three in-place string helpers that each take a writable NUL-terminated buffer. Each test
 * runs a table of named cases through Apply, which copies the input into a buffer the helper may
 * overwrite and reads back what stands before the first NUL.
 */
#include "base/text_helpers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One row of a case table; name is streamed after a failed expectation so the log shows which row
// failed.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

// Pushing an explicit '\0' makes the terminator an element of the string, so the helper's writes
// stay inside the string's own storage. Building the result from c_str() stops at the first NUL,
// so a helper that shortens the text only needs to write an earlier NUL.
std::string Apply(void (*helper)(char*), std::string text) {
    text.push_back('\0');
    helper(&text[0]);
    return std::string(text.c_str());
}

// Only ' ', '\t' and '\n' are trimmed: "path\r\n" loses just the '\n' and keeps "path\r".
TEST(TrimWhitespace, RemovesBlanksTabsAndLineFeedsAtBothEndsOnly) {
    const TextCase cases[] = {
        {"empty", "", ""},
        {"around a path", "  \tC:\\Program Files\\x.exe \n", "C:\\Program Files\\x.exe"},
        {"only whitespace", " \t\n \n\t", ""},
        {"carriage return stays", "path\r", "path\r"},
        {"carriage return then line feed", "path\r\n", "path\r"},
        {"vertical tab and form feed stay", "\vpath\f", "\vpath\f"},
        {"inner blanks stay", "a  b", "a  b"},
        {"single character", "x", "x"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Apply(TrimWhitespace, c.input), c.expected) << c.name;
    }
}

TEST(ToUpperInPlace, ChangesAsciiLettersOnly) {
    const TextCase cases[] = {
        {"path", "c:\\program files\\x.exe", "C:\\PROGRAM FILES\\X.EXE"},
        {"accented byte stays", "caf\xe9", "CAF\xe9"},
        {"digits and punctuation stay", "a1_{}~`@[", "A1_{}~`@["},
        {"upper stays", "ABC", "ABC"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Apply(ToUpperInPlace, c.input), c.expected) << c.name;
    }
}

// The expected results start at the buffer's first byte, so the helper moves the name to the
// front; "C:\\a/b\\c/d.exe" yields "c/d.exe" because only the last backslash counts.
TEST(FileNamePart, KeepsWhatFollowsTheLastBackslash) {
    const TextCase cases[] = {
        {"full path", "C:\\WINDOWS\\system32\\svchost.exe", "svchost.exe"},
        {"bare name", "svchost.exe", "svchost.exe"},
        {"trailing backslash", "C:\\WINDOWS\\", ""},
        {"forward slash is no separator", "C:/tools/a.exe", "C:/tools/a.exe"},
        {"mixed", "C:\\a/b\\c/d.exe", "c/d.exe"},
    };
    for (const TextCase& c : cases) {
        EXPECT_EQ(Apply(FileNamePart, c.input), c.expected) << c.name;
    }
}

}  // namespace

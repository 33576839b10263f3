// The referring page's name, folder choice, text and writing: the parts that
// need no Win32, run natively under the sanitizers and under Wine.
#include "web/referring_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/file_bytes.h"
#include "tests/web/expected_web.h"

namespace {

#ifdef _WIN32
// On Windows, text mode writes each "\n" as CRLF; elsewhere the bytes are unchanged. This is used
// only to check WriteTextFile.
constexpr char kTextLineEnd[] = "\r\n";
#else
constexpr char kTextLineEnd[] = "\n";
#endif

// The buffer is prefilled with 'x', and c_str() cuts at the first NUL. The result is therefore
// just what FormatReferringPage terminated, and a missing terminator would show as trailing x's.
std::string FormatPage(const std::string& address, size_t size = 4096) {
    std::string text(size, 'x');
    EXPECT_TRUE(FormatReferringPage(kExpectedPageFileName, address.c_str(), &text[0], size))
        << address;
    return text.c_str();
}

TEST(ReferringPage, FileNameIsTheProductTitleAndItsSuffix) {
    // The buffer has exactly the size BuildPageFileName is declared to fill.
    char fileName[kPagePathSize];
    BuildPageFileName(fileName);
    EXPECT_STREQ(fileName, kExpectedPageFileName);
}

TEST(ReferringPage, TextIsTheThirtyLinesWithTheAddressAsTargetAndText) {
    const std::string page = FormatPage(kExpectedSoftwarePage);
    EXPECT_EQ(page, ExpectedPage(kExpectedSoftwarePage, "\n"));
    // Thirty lines are joined by 29 line ends, with none after the last.
    EXPECT_EQ(std::count(page.begin(), page.end(), '\n'), 29);
    EXPECT_NE(page.back(), '\n') << "the last line has no line end";
}

TEST(ReferringPage, AddressIsEscapedSoTheLinkAndItsTextStayExact) {
    struct Case {
        const char* name;
        const char* address;
        const char* inPage;
    };
    const Case cases[] = {
        {"plain address unchanged", kExpectedUpdateCheck, kExpectedUpdateCheck},
        {"query joints (&curren would read as a currency sign)", kExpectedDonation,
         kExpectedDonationInPage},
        {"quote cannot end the attribute", "http://a/\"onclick=\"x",
         "http://a/&quot;onclick=&quot;x"},
        {"angle brackets cannot open a tag", "http://a/<script>", "http://a/&lt;script&gt;"},
        {"empty address", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatPage(c.address), ExpectedPage(c.inPage, "\n")) << c.name;
    }
}

// The address appears twice, as link target and link text, so each byte of it costs two. One byte
// of the 4096 goes to the terminator. An address of room bytes therefore gives fixed + 2*room ≤
// 4095.
TEST(ReferringPage, AddressTooLongForTheBufferFormatsNothing) {
    // The page around an empty address, then room for the address twice.
    const size_t fixed = FormatPage("").size();
    const size_t room = (4096 - 1 - fixed) / 2;
    struct Case {
        const char* name;
        std::string address;
        bool fits;
    };
    const Case cases[] = {
        {"longest that fits", "http://a/" + std::string(room - 9, 'b'), true},
        {"one byte more", "http://a/" + std::string(room - 8, 'b'), false},
        {"fits raw, not escaped", "http://a/?" + std::string(room - 10, '&'), false},
        {"far too long", std::string(10000, 'c'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char text[4096];
        // The buffer is prefilled so that a failure must actively leave an empty string, not
        // leftover bytes.
        memset(text, 'x', sizeof(text));
        EXPECT_EQ(FormatReferringPage(kExpectedPageFileName, c.address.c_str(), text, sizeof(text)),
                  c.fits);
        if (c.fits) {
            EXPECT_EQ(std::string(text), ExpectedPage(c.address, "\n"));
            // 'b' needs no escaping, so the page grows by exactly twice the address length.
            EXPECT_EQ(strlen(text), fixed + 2 * c.address.size());
        } else {
            EXPECT_STREQ(text, "") << "a cut page would hold a broken link";
        }
    }
}

TEST(ReferringPage, TempFolderIsTempElseTmpAndBothMustLeaveRoomForTheName) {
    // (258 - n) + 1 backslash + n + 1 terminator = 260, so longest just fits and tooLong, one byte
    // more, does not.
    const size_t nameLength = strlen(kExpectedPageFileName);
    // A value, a backslash, the name and the terminator fill 260 bytes.
    const std::string longest(258 - nameLength, 'L');
    const std::string tooLong(259 - nameLength, 'L');
    struct Case {
        const char* name;
        const char* temp;
        const char* tmp;
        const char* chosen;  // null: open the address itself
    };
    // Unset and empty count alike. A too-long value in either variable gives null even when the
    // other would fit or was already chosen.
    const Case cases[] = {
        {"TEMP set", "C:\\Temp", "C:\\Tmp", "C:\\Temp"},
        {"TEMP unset", nullptr, "C:\\Tmp", "C:\\Tmp"},
        {"TEMP empty", "", "C:\\Tmp", "C:\\Tmp"},
        {"TMP unset", "C:\\Temp", nullptr, "C:\\Temp"},
        {"both unset", nullptr, nullptr, nullptr},
        {"both empty", "", "", nullptr},
        {"TEMP at the limit", longest.c_str(), "C:\\Tmp", longest.c_str()},
        {"TMP at the limit", "", longest.c_str(), longest.c_str()},
        {"TEMP too long, TMP fits", tooLong.c_str(), "C:\\Tmp", nullptr},
        {"TEMP fits, TMP too long", "C:\\Temp", tooLong.c_str(), nullptr},
        {"TEMP unset, TMP too long", nullptr, tooLong.c_str(), nullptr},
        {"trailing backslash kept for the caller", "C:\\Temp\\", nullptr, "C:\\Temp\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char* chosen = ChooseTempFolder(c.temp, c.tmp, nameLength);
        if (c.chosen) {
            EXPECT_STREQ(chosen, c.chosen);
        } else {
            EXPECT_EQ(chosen, nullptr);
        }
    }
    // A name of 300 bytes fits under no folder, so even a usable TEMP gives null.
    EXPECT_EQ(ChooseTempFolder("C:\\Temp", "", 300), nullptr) << "a name that fits no folder";
}

TEST(WriteTextFile, CreatesOrTruncatesAndWritesInTextMode) {
    const char path[] = "web_write_test.htm";
    remove(path);
    // The second text is shorter, so leftovers from the first would show if the file were not
    // truncated.
    ASSERT_TRUE(WriteTextFile(path, "a much longer first text\nwith two lines"));
    ASSERT_TRUE(WriteTextFile(path, "short\nend"));
    // Comparing with kTextLineEnd checks that the file was written in text mode.
    EXPECT_EQ(ReadFileBytes(path), std::string("short") + kTextLineEnd + "end");
    remove(path);
}

TEST(WriteTextFile, ReportsFailureToCreateOrToWrite) {
    EXPECT_FALSE(WriteTextFile("web_no_such_folder/page.htm", "text")) << "missing folder";
#ifndef _WIN32
    // Opens fine, but every write fails with "no space left on device": the
    // page must not be reported as written.
    if (FILE* probe = fopen("/dev/full", "w")) {
        // The probe only proves /dev/full exists and opens; it is closed before the real writes.
        fclose(probe);
        EXPECT_FALSE(WriteTextFile("/dev/full", "text")) << "full device";
        // A 4-byte write can sit in the stdio buffer until close, while a whole page may fail
        // during the write itself. Both must be reported.
        EXPECT_FALSE(WriteTextFile("/dev/full", FormatPage(kExpectedDonation).c_str()))
            << "full device, a whole page";
    } else {
        ADD_FAILURE() << "/dev/full is missing";
    }
#endif
}

}  // namespace

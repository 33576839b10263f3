// The process list's file names under a double-byte ANSI code page. In
// Japanese (932) many characters end in the byte 0x5C, the backslash: "表示"
// is 0x95 0x5C 0x8E 0xA6. A file named so is one name, not a folder "\x95"
// and a file "示.exe". The test entry runs with LC_ALL=ja_JP.UTF-8, which
// gives Wine's processes code page 932 (see tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "ui/main_window_fixture.h"
#include "ui/process_list.h"

namespace {

// "表" and "示" in code page 932; the first ends in the byte 0x5C.
const std::string kTable = "\x95\x5C";
const std::string kShow = "\x8E\xA6";

class ProcessListDbcsTest : public MainWindowTest {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 932u) << "run through its test entry, which sets LC_ALL=ja_JP.UTF-8";
        MainWindowTest::SetUp();
    }
};

TEST_F(ProcessListDbcsTest, FileNameFollowsTheLastBackslashCharacter) {
    struct Case {
        std::string path;
        std::string fileName;
    };
    const Case cases[] = {
        {"C:\\x\\" + kTable + kShow + ".exe", kTable + kShow + ".exe"},
        {"C:\\" + kTable + "\\a.exe", "a.exe"},
        {"C:\\" + kTable + "\\" + kTable + ".exe", kTable + ".exe"},
        {"C:\\x\\" + kShow + kTable + ".exe", kShow + kTable + ".exe"},
        {kTable + ".exe", kTable + ".exe"},
        {"C:\\x\\plain.exe", "plain.exe"},
    };
    for (const Case& c : cases) {
        char fileName[1040] = "not touched";
        ProcessFileName(c.path.c_str(), fileName, sizeof(fileName));
        EXPECT_EQ(std::string(fileName), c.fileName) << "path '" << c.path << "'";
    }
}

// A running program at such a path shows its whole name in the list.
TEST_F(ProcessListDbcsTest, RowShowsTheWholeFileNameOfARunningProgram) {
    const std::string fileName = kTable + kShow + ".exe";
    const std::string probe = HelperPath(kTable + ".probe");
    if (!WriteFileBytes(probe, "")) {
        GTEST_SKIP() << "Wine cannot name the file on disk: no ja_JP.UTF-8 locale in LOCPATH";
    }
    DeleteFileA(probe.c_str());
    HelperProcess& helper = StartHelper(fileName);
    CreateMainWindow();

    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u) << helper.ReportedPath();
    EXPECT_EQ(rows[0].fileName, fileName);
}

}  // namespace

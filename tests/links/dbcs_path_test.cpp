// Folder names in a double-byte ANSI code page. In Japanese (932) many
// characters end in the byte 0x5C, the backslash: "表" is 0x95 0x5C. A folder
// whose name ends in such a character does not end in a backslash, and the
// program's paths must treat it so. The test entry runs with
// LC_ALL=ja_JP.UTF-8, which gives Wine's processes code page 932 (see
// CMakeLists.txt).
#include <gtest/gtest.h>

#include <string>

#include "link_test_support.h"
#include "links/shell_folder_discovery.h"
#include "links/shortcut_operations.h"
#include "links/shortcut_path.h"

namespace {

// "表" in code page 932: its trail byte is a backslash.
const std::string kTable = "\x95\x5C";
constexpr char kLinkName[] = "Velloran_DEVORA [Ostrevin].lnk";
constexpr char kQuickLaunchSuffix[] = "Microsoft\\Internet Explorer\\Quick Launch";

// Through the ANSI file functions, which read the name in the ANSI code page.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class DbcsPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(GetACP(), 932u) << "run through its test entry, which sets LC_ALL=ja_JP.UTF-8";
        SetUpProgramState();
        ClearLinkLocations();
    }
    void TearDown() override { ClearLinkLocations(); }

    ComScope com_;
    ScratchFolder scratch_;
};

TEST_F(DbcsPathTest, ShortcutPathKeepsTheFolderWhoseNameEndsInTrailByte0x5C) {
    struct Case {
        const char* name;
        std::string folder;
        std::string path;
    };
    const Case cases[] = {
        {"ends in the character", "C:\\" + kTable, "C:\\" + kTable + "\\" + kLinkName},
        {"ends in the character and a backslash", "C:\\" + kTable + "\\",
         "C:\\" + kTable + "\\" + kLinkName},
        {"the character inside", "C:\\" + kTable + "x", "C:\\" + kTable + "x\\" + kLinkName},
        {"two such characters", "C:\\" + kTable + kTable,
         "C:\\" + kTable + kTable + "\\" + kLinkName},
    };
    for (const Case& c : cases) {
        char path[kShortcutPathSize];
        BuildShortcutPath(c.folder.c_str(), path, sizeof(path));
        EXPECT_EQ(std::string(path), c.path) << c.name;
    }
}

TEST_F(DbcsPathTest, WorkingDirectoryEndsAtTheLastRealBackslash) {
    struct Case {
        std::string executable;
        std::string folder;
    };
    const Case cases[] = {
        {"C:\\x\\" + kTable + ".exe", "C:\\x"},
        {"C:\\" + kTable + "\\a.exe", "C:\\" + kTable},
        {"C:\\" + kTable + ".exe", "C:\\"},
        {"C:\\" + kTable + "\\" + kTable + ".exe", "C:\\" + kTable},
        {kTable + ".exe", ""},
    };
    for (const Case& c : cases) {
        char folder[kShortcutPathSize] = "not touched";
        WorkingDirectoryOf(c.executable.c_str(), folder, sizeof(folder));
        EXPECT_EQ(std::string(folder), c.folder) << "executable '" << c.executable << "'";
    }
}

// Created, seen and deleted inside the folder itself, never beside it in its
// parent under a name that starts with the folder's last character.
TEST_F(DbcsPathTest, ShortcutIsCreatedCheckedAndDeletedInsideTheFolder) {
    const std::string folder = scratch_.Path() + "\\" + kTable;
    if (!CreateDirectoryA(folder.c_str(), nullptr)) {
        GTEST_SKIP() << "Wine cannot name the folder on disk: no ja_JP.UTF-8 locale in LOCPATH";
    }
    const std::string inside = folder + "\\" + kLinkName;
    const std::string beside = scratch_.Path() + "\\\x95" + kLinkName;

    BoxAnswerer answerer;
    CreateShortcut(nullptr, folder.c_str());
    EXPECT_BOXES(answerer.Seen(), {}, "created");
    EXPECT_TRUE(Exists(inside));
    EXPECT_FALSE(Exists(beside));
    EXPECT_TRUE(ShortcutPointsHere(inside.c_str()));

    DeleteShortcut(folder.c_str());
    EXPECT_FALSE(Exists(inside));
}

TEST_F(DbcsPathTest, QuickLaunchFolderFollowsAnAppDataWhoseNameEndsInTrailByte0x5C) {
    ScratchShellKeys keys;
    const std::string appData = "C:\\" + kTable;
    keys.SetText(keys.User(), "AppData", appData);
    keys.SetText(keys.Machine(), "AppData", appData);
    keys.SetText(keys.Machine(), "Common AppData", appData + "\\");
    ShellFolderDiscoveryFrom(keys.User(), keys.Machine());

    const std::string expected = appData + "\\" + kQuickLaunchSuffix;
    for (int row : {4, 9, 14}) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(GetLinkLocation(row).available, 1);
        EXPECT_EQ(std::string(GetLinkLocation(row).folder), expected);
    }
}

}  // namespace

// The fifteen shortcut folders read from scratch "Shell Folders" keys: which
// values count, how the Quick Launch folders are built, what a missing key or
// value leaves behind.
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "link_test_support.h"
#include "links/shell_folder_discovery.h"

namespace {

// Without a leading backslash; the expected folders add the separator themselves.
constexpr char kSuffix[] = "Microsoft\\Internet Explorer\\Quick Launch";

// Row numbers in the dialog's order.
enum Row {
    // Each enumerator's value is the row's index in GetLinkLocation.
    kUserDesktop = 0,
    kUserStartMenu,
    kUserPrograms,
    kUserStartup,
    kUserQuickLaunch,
    kMachineDesktop,
    kMachineStartMenu,
    kMachinePrograms,
    kMachineStartup,
    kMachineQuickLaunch,
    kCommonDesktop,
    kCommonStartMenu,
    kCommonPrograms,
    kCommonStartup,
    kCommonQuickLaunch,
};

// "C:\" and then letters up to `length` characters.
std::string FolderText(size_t length) {
    std::string text = "C:\\";
    // The length must be at least 3, or the subtraction wraps. For example, FolderText(5) is
    // "C:\ff".
    text += std::string(length - text.size(), 'f');
    return text;
}

class ShellFolderDiscoveryTest : public ::testing::Test {
protected:
    // Rows are global and kept across reads, so both ends of each test clear them.
    void SetUp() override { ClearLinkLocations(); }
    void TearDown() override { ClearLinkLocations(); }
    // Reads the scratch keys through the entry point that takes explicit keys, instead of the
    // shell's own keys.
    void Discover() { ShellFolderDiscoveryFrom(keys_.User(), keys_.Machine()); }

    ScratchShellKeys keys_;
};

struct ValueCase {
    const char* name;
    DWORD type;
    std::string data;  // stored as given: text cases carry their terminator
    bool present;
    // The row's expected flag after the read, as 0 or 1.
    BYTE available;
    // For unusable values this is the text from the earlier good read, because the row keeps it.
    std::string folder;  // what the row holds afterwards
};

std::string Text(const std::string& text) {
    // SetRaw stores bytes as given, so the terminator a normally written REG_SZ would have is
    // added here.
    return text + '\0';
}

// Each case is read by a plain user row and a plain machine row, after an
// earlier read that found "C:\Before": an unusable value keeps that text.
TEST_F(ShellFolderDiscoveryTest, ValueIsUsableOnlyAsTwoOrMoreCharactersOfRegSz) {
    const std::string before = "C:\\Before";
    // Only its four bytes are stored, as a REG_DWORD; the case checks that the type alone rejects
    // it.
    const DWORD number = 0x433A5C;
    // Surrounding blanks, tabs and line feeds are trimmed, and at least two characters must be
    // left. The limit of 259 applies before trimming: 259 characters and a blank make 260, and the
    // value is refused.
    const ValueCase cases[] = {
        {"plain folder", REG_SZ, Text("C:\\Users\\Folder"), true, 1, "C:\\Users\\Folder"},
        {"blanks, tabs and line feeds around", REG_SZ, Text(" \t\n C:\\Users\\Folder \t\n"), true,
         1, "C:\\Users\\Folder"},
        {"blanks inside kept", REG_SZ, Text("C:\\My  Folder"), true, 1, "C:\\My  Folder"},
        {"REG_EXPAND_SZ of a valid folder", REG_EXPAND_SZ, Text("C:\\Users\\Folder"), true, 0,
         before},
        {"REG_MULTI_SZ", REG_MULTI_SZ, std::string("C:\\Users\\Folder\0\0", 17), true, 0, before},
        {"REG_BINARY", REG_BINARY, std::string("C:\\Users\\Folder"), true, 0, before},
        {"REG_DWORD", REG_DWORD, std::string(reinterpret_cast<const char*>(&number), 4), true, 0,
         before},
        {"one character", REG_SZ, Text("C"), true, 0, before},
        {"one character in blanks", REG_SZ, Text(" \tC\t "), true, 0, before},
        {"two characters", REG_SZ, Text("C:"), true, 1, "C:"},
        {"two characters in blanks", REG_SZ, Text("\t C:\n"), true, 1, "C:"},
        {"empty", REG_SZ, Text(""), true, 0, before},
        {"blanks only", REG_SZ, Text(" \t\n "), true, 0, before},
        {"259 characters", REG_SZ, Text(FolderText(259)), true, 1, FolderText(259)},
        {"260 characters", REG_SZ, Text(FolderText(260)), true, 0, before},
        {"259 characters and a blank", REG_SZ, Text(FolderText(259) + " "), true, 0, before},
        {"259 characters stored without terminator", REG_SZ, FolderText(259), true, 1,
         FolderText(259)},
        {"much too long", REG_SZ, Text(FolderText(5000)), true, 0, before},
        {"missing", REG_SZ, "", false, 0, before},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from cleared rows and a first good read, so "before" is what an
        // unusable value leaves.
        ClearLinkLocations();
        keys_.SetText(keys_.User(), "Desktop", before);
        keys_.SetText(keys_.Machine(), "Common Desktop", before);
        Discover();
        // Proves the first read worked; otherwise "before" in the expectations would mean nothing.
        ASSERT_EQ(GetLinkLocation(kUserDesktop).available, 1);

        // The same bytes go to the user "Desktop" value and the machine "Common Desktop" value, so
        // both keys are tested.
        for (const ShellFolderKey& key : {keys_.User(), keys_.Machine()}) {
            const char* name = key.root == HKEY_CURRENT_USER ? "Desktop" : "Common Desktop";
            if (c.present) {
                keys_.SetRaw(key, name, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
            } else {
                keys_.Remove(key, name);
            }
        }
        Discover();
        for (int row : {kUserDesktop, kCommonDesktop}) {
            SCOPED_TRACE(row == kUserDesktop ? "user Desktop" : "Common Desktop");
            EXPECT_EQ(GetLinkLocation(row).available, c.available);
            EXPECT_EQ(std::string(GetLinkLocation(row).folder), c.folder);
        }
    }
}

TEST_F(ShellFolderDiscoveryTest, UnusableRowBecomesAvailableAgainWhenItsValueReturns) {
    Discover();
    // With no value at all since clearing, the row is unavailable and its folder empty.
    EXPECT_EQ(GetLinkLocation(kUserPrograms).available, 0);
    EXPECT_STREQ(GetLinkLocation(kUserPrograms).folder, "");

    keys_.SetText(keys_.User(), "Programs", "C:\\Programs");
    Discover();
    // A later read makes the row available again as soon as the value exists.
    EXPECT_EQ(GetLinkLocation(kUserPrograms).available, 1);
    EXPECT_STREQ(GetLinkLocation(kUserPrograms).folder, "C:\\Programs");
}

struct QuickLaunchCase {
    const char* name;
    bool machineKey;
    const char* valueName;
    std::string value;
    int row;
    std::string folder;
};

TEST_F(ShellFolderDiscoveryTest, QuickLaunchFoldersAreBuiltFromAppData) {
    const std::string long230 = FolderText(230);
    // The user row keeps 218 characters; here the 218th is a backslash.
    const std::string slashAt218 = FolderText(217) + "\\" + std::string(12, 'x');
    // Only the user row cuts AppData to 218 characters before adding the separator and kSuffix.
    // The machine and common rows keep it whole, even at 259 characters, which gives 259 + 1 + 40
    // = 300.
    const QuickLaunchCase cases[] = {
        {"user", false, "AppData", "C:\\Data", kUserQuickLaunch,
         std::string("C:\\Data\\") + kSuffix},
        {"user, ends in a backslash", false, "AppData", "C:\\Data\\", kUserQuickLaunch,
         std::string("C:\\Data\\") + kSuffix},
        {"user, trimmed first", false, "AppData", " \tC:\\Data\t\n", kUserQuickLaunch,
         std::string("C:\\Data\\") + kSuffix},
        {"user, 230 characters cut to 218", false, "AppData", long230, kUserQuickLaunch,
         long230.substr(0, 218) + "\\" + kSuffix},
        {"user, cut ends in a backslash", false, "AppData", slashAt218, kUserQuickLaunch,
         slashAt218.substr(0, 218) + kSuffix},
        {"machine, 230 characters whole", true, "AppData", long230, kMachineQuickLaunch,
         long230 + "\\" + kSuffix},
        {"common, 259 characters whole", true, "Common AppData", FolderText(259),
         kCommonQuickLaunch, FolderText(259) + "\\" + kSuffix},
        {"common, ends in a backslash", true, "Common AppData", "D:\\All\\", kCommonQuickLaunch,
         std::string("D:\\All\\") + kSuffix},
    };
    for (const QuickLaunchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ClearLinkLocations();
        keys_.SetText(c.machineKey ? keys_.Machine() : keys_.User(), c.valueName, c.value);
        Discover();
        EXPECT_EQ(GetLinkLocation(c.row).available, 1);
        EXPECT_EQ(std::string(GetLinkLocation(c.row).folder), c.folder);
    }
    // The lengths the cuts are there for.
    ClearLinkLocations();
    keys_.SetText(keys_.User(), "AppData", long230);
    keys_.SetText(keys_.Machine(), "AppData", long230);
    Discover();
    // 218 + 1 + 40 characters of kSuffix = 259.
    EXPECT_EQ(strlen(GetLinkLocation(kUserQuickLaunch).folder), 259u);
    // The machine row is not cut: 230 + 1 + 40 = 271.
    EXPECT_EQ(strlen(GetLinkLocation(kMachineQuickLaunch).folder), 271u);
}

TEST_F(ShellFolderDiscoveryTest, EveryRowReadsItsOwnValue) {
    struct Source {
        bool machineKey;
        const char* valueName;
        const char* value;
    };
    // Every value is distinct, so a row that read another row's value would show the wrong text.
    const Source sources[] = {
        {false, "Desktop", "C:\\U\\Desktop"},
        {false, "Start Menu", "C:\\U\\Start Menu"},
        {false, "Programs", "C:\\U\\Programs"},
        {false, "Startup", "C:\\U\\Startup"},
        {false, "AppData", "C:\\U\\AppData"},
        {true, "Desktop", "C:\\M\\Desktop"},
        {true, "Start Menu", "C:\\M\\Start Menu"},
        {true, "Programs", "C:\\M\\Programs"},
        {true, "Startup", "C:\\M\\Startup"},
        {true, "AppData", "C:\\M\\AppData"},
        {true, "Common Desktop", "C:\\C\\Desktop"},
        {true, "Common Start Menu", "C:\\C\\Start Menu"},
        {true, "Common Programs", "C:\\C\\Programs"},
        {true, "Common Startup", "C:\\C\\Startup"},
        {true, "Common AppData", "C:\\C\\AppData"},
    };
    for (const Source& s : sources) {
        keys_.SetText(s.machineKey ? keys_.Machine() : keys_.User(), s.valueName, s.value);
    }
    // A value of the other key of the same name must not leak across.
    keys_.SetText(keys_.User(), "Common Desktop", "C:\\Wrong");
    Discover();

    const char* expected[kLinkLocationCount] = {
        "C:\\U\\Desktop",
        "C:\\U\\Start Menu",
        "C:\\U\\Programs",
        "C:\\U\\Startup",
        "C:\\U\\AppData\\Microsoft\\Internet Explorer\\Quick Launch",
        "C:\\M\\Desktop",
        "C:\\M\\Start Menu",
        "C:\\M\\Programs",
        "C:\\M\\Startup",
        "C:\\M\\AppData\\Microsoft\\Internet Explorer\\Quick Launch",
        "C:\\C\\Desktop",
        "C:\\C\\Start Menu",
        "C:\\C\\Programs",
        "C:\\C\\Startup",
        "C:\\C\\AppData\\Microsoft\\Internet Explorer\\Quick Launch",
    };
    for (int row = 0; row < kLinkLocationCount; ++row) {
        SCOPED_TRACE("row " + std::to_string(row));
        EXPECT_EQ(GetLinkLocation(row).available, 1);
        EXPECT_STREQ(GetLinkLocation(row).folder, expected[row]);
    }
}

TEST_F(ShellFolderDiscoveryTest, MissingKeyLeavesItsRowsAsTheyWere) {
    keys_.SetText(keys_.User(), "Desktop", "C:\\U\\Desktop");
    keys_.SetText(keys_.Machine(), "Desktop", "C:\\M\\Desktop");
    keys_.SetText(keys_.Machine(), "Common Desktop", "C:\\C\\Desktop");
    // A key path under HKEY_CURRENT_USER that the test never creates.
    const ShellFolderKey missing = {HKEY_CURRENT_USER, "Software\\Velloran_DEVORA_tests\\none"};

    {
        SCOPED_TRACE("first run without the user key");
        // With no user key, the five user rows stay as cleared while the machine key fills its
        // rows.
        ShellFolderDiscoveryFrom(missing, keys_.Machine());
        for (int row = kUserDesktop; row <= kUserQuickLaunch; ++row) {
            EXPECT_EQ(GetLinkLocation(row).available, 0) << "row " << row;
            EXPECT_STREQ(GetLinkLocation(row).folder, "") << "row " << row;
        }
        EXPECT_EQ(GetLinkLocation(kMachineDesktop).available, 1);
        EXPECT_EQ(GetLinkLocation(kCommonDesktop).available, 1);
    }
    {
        SCOPED_TRACE("first run without the machine key");
        ClearLinkLocations();
        ShellFolderDiscoveryFrom(keys_.User(), missing);
        EXPECT_EQ(GetLinkLocation(kUserDesktop).available, 1);
        // Rows 5 to 14 all come from the machine key, so without it none are available.
        for (int row = kMachineDesktop; row < kLinkLocationCount; ++row) {
            EXPECT_EQ(GetLinkLocation(row).available, 0) << "row " << row;
        }
    }
    {
        SCOPED_TRACE("keys gone after a good run: rows keep flag and folder");
        ClearLinkLocations();
        Discover();
        // Unlike a missing value, which clears the flag, a missing key leaves the rows exactly as
        // the last read set them.
        keys_.RemoveKey(keys_.User());
        keys_.RemoveKey(keys_.Machine());
        Discover();
        EXPECT_EQ(GetLinkLocation(kUserDesktop).available, 1);
        EXPECT_STREQ(GetLinkLocation(kUserDesktop).folder, "C:\\U\\Desktop");
        EXPECT_EQ(GetLinkLocation(kMachineDesktop).available, 1);
        EXPECT_STREQ(GetLinkLocation(kCommonDesktop).folder, "C:\\C\\Desktop");
    }
}

// Under Wine a value stored without its terminator and filling the whole
// buffer is refused; elsewhere it may be returned unterminated. Either way
// the row stays within its buffer.
TEST_F(ShellFolderDiscoveryTest, ValueWithoutTerminatorStaysBounded) {
    const std::string full = FolderText(260);
    // 260 characters and no terminator fill the whole buffer.
    keys_.SetRaw(keys_.User(), "Desktop", REG_SZ, full.data(), static_cast<DWORD>(full.size()));
    Discover();
    const LinkLocation& row = GetLinkLocation(kUserDesktop);
    EXPECT_LE(strlen(row.folder), 260u);
    // If the value is accepted, it must be the whole text and nothing past it.
    if (row.available) {
        EXPECT_EQ(std::string(row.folder), full);
    }
}

// The real keys of this prefix, read only: the rows agree with the shell.
TEST_F(ShellFolderDiscoveryTest, ShellsOwnKeysGiveTheShellsFolders) {
    struct Known {
        int row;
        int csidl;
    };
    const Known known[] = {
        {kUserDesktop, CSIDL_DESKTOPDIRECTORY},
        {kUserStartMenu, CSIDL_STARTMENU},
        {kUserPrograms, CSIDL_PROGRAMS},
        {kUserStartup, CSIDL_STARTUP},
        {kCommonDesktop, CSIDL_COMMON_DESKTOPDIRECTORY},
        {kCommonPrograms, CSIDL_COMMON_PROGRAMS},
        {kCommonStartup, CSIDL_COMMON_STARTUP},
    };
    char folders[sizeof(known) / sizeof(known[0])][MAX_PATH] = {};
    for (size_t i = 0; i < sizeof(known) / sizeof(known[0]); ++i) {
        // The shell's current folders, read independently for comparison.
        SHGetFolderPathA(nullptr, known[i].csidl, nullptr, SHGFP_TYPE_CURRENT, folders[i]);
    }
    // Without explicit keys, discovery reads the shell's own keys; this fixture sets up no
    // redirection.
    ShellFolderDiscovery();
    for (size_t i = 0; i < sizeof(known) / sizeof(known[0]); ++i) {
        SCOPED_TRACE("row " + std::to_string(known[i].row));
        EXPECT_EQ(GetLinkLocation(known[i].row).available, 1);
        // Compared without regard to case, since the registry and the shell may spell case
        // differently.
        EXPECT_STRCASEEQ(GetLinkLocation(known[i].row).folder, folders[i]);
    }
    char appData[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
    // The user Quick Launch row is the AppData folder, a backslash and kSuffix.
    EXPECT_STRCASEEQ(GetLinkLocation(kUserQuickLaunch).folder,
                     (std::string(appData) + "\\" + kSuffix).c_str());
}

}  // namespace

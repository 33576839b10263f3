#include "links/shell_folder_discovery.h"

#include <cstdio>
#include <cstring>

#include "base/text_helpers.h"
#include "links/shortcut_path.h"
#include "win/scoped_handles.h"

namespace {

constexpr char kShellFoldersSubKey[] =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr char kQuickLaunchSuffix[] = "Microsoft\\Internet Explorer\\Quick Launch";
static_assert(sizeof(kQuickLaunchSuffix) - 1 == 40, "Quick Launch suffix");

// A value is read into 260 bytes; longer data is refused by the registry.
constexpr DWORD kValueDataLength = 260;
// The user Quick Launch folder keeps this much of its value, so that value,
// backslash and suffix fit in 260 bytes.
constexpr size_t kUserQuickLaunchValueCut = 218;

enum class FolderKey { User, Machine };
enum class FolderKind { Plain, UserQuickLaunch, MachineQuickLaunch };

struct RowSource {
    FolderKey key;
    const char* valueName;
    FolderKind kind;
};

// In the order of the Links dialog's rows.
constexpr RowSource kRowSources[] = {
    {FolderKey::User, "Desktop", FolderKind::Plain},
    {FolderKey::User, "Start Menu", FolderKind::Plain},
    {FolderKey::User, "Programs", FolderKind::Plain},
    {FolderKey::User, "Startup", FolderKind::Plain},
    {FolderKey::User, "AppData", FolderKind::UserQuickLaunch},
    {FolderKey::Machine, "Desktop", FolderKind::Plain},
    {FolderKey::Machine, "Start Menu", FolderKind::Plain},
    {FolderKey::Machine, "Programs", FolderKind::Plain},
    {FolderKey::Machine, "Startup", FolderKind::Plain},
    {FolderKey::Machine, "AppData", FolderKind::MachineQuickLaunch},
    {FolderKey::Machine, "Common Desktop", FolderKind::Plain},
    {FolderKey::Machine, "Common Start Menu", FolderKind::Plain},
    {FolderKey::Machine, "Common Programs", FolderKind::Plain},
    {FolderKey::Machine, "Common Startup", FolderKind::Plain},
    {FolderKey::Machine, "Common AppData", FolderKind::MachineQuickLaunch},
};
static_assert(sizeof(kRowSources) / sizeof(kRowSources[0]) == kLinkLocationCount,
              "one source per row");

// Rows read from each key, in reading order: the machine key's common
// folders come before its own.
constexpr int kUserRows[] = {0, 1, 2, 3, 4};
constexpr int kMachineRows[] = {10, 11, 12, 13, 14, 5, 6, 7, 8, 9};
static_assert(sizeof(kUserRows) / sizeof(kUserRows[0]) +
                      sizeof(kMachineRows) / sizeof(kMachineRows[0]) ==
                  kLinkLocationCount,
              "every row is read from one key");

LinkLocation gLinkLocations[kLinkLocationCount];
ShellFolderKey gUserKey = {HKEY_CURRENT_USER, kShellFoldersSubKey};
ShellFolderKey gMachineKey = {HKEY_LOCAL_MACHINE, kShellFoldersSubKey};

// The folder a usable value stands for.
void BuildFolder(const char* value, FolderKind kind, char* folder, size_t folderSize) {
    if (kind == FolderKind::Plain) {
        snprintf(folder, folderSize, "%s", value);
        return;
    }
    const int valueLength = kind == FolderKind::UserQuickLaunch
                                ? static_cast<int>(kUserQuickLaunchValueCut)
                                : static_cast<int>(strlen(value));
    snprintf(folder, folderSize, "%.*s", valueLength, value);
    AppendBackslash(folder, folderSize);
    const size_t used = strlen(folder);
    snprintf(folder + used, folderSize - used, "%s", kQuickLaunchSuffix);
}

void ReadRow(HKEY key, int row) {
    const RowSource& source = kRowSources[row];
    LinkLocation& location = gLinkLocations[row];

    // One byte more than the registry may fill, so that data stored without
    // its terminator still ends inside the buffer.
    char value[kValueDataLength + 1] = {};
    DWORD type = REG_NONE;
    DWORD length = kValueDataLength;
    const LONG result = RegQueryValueExA(key, source.valueName, nullptr, &type,
                                         reinterpret_cast<BYTE*>(value), &length);
    bool usable = false;
    if (result == ERROR_SUCCESS && type == REG_SZ) {
        value[length < kValueDataLength ? length : kValueDataLength] = '\0';
        TrimWhitespace(value);
        usable = strlen(value) > 1;
    }
    location.available = usable ? 1 : 0;
    if (usable) {
        BuildFolder(value, source.kind, location.folder, sizeof(location.folder));
    }
}

// A key that cannot be opened leaves its rows exactly as they were.
void ReadKey(const ShellFolderKey& source, const int* rows, size_t rowCount) {
    ScopedRegKey key;
    if (RegOpenKeyExA(source.root, source.subKey, 0, KEY_READ, key.Receive()) != ERROR_SUCCESS) {
        return;
    }
    for (size_t i = 0; i < rowCount; ++i) {
        ReadRow(key.Get(), rows[i]);
    }
}

}  // namespace

const ShellFolderKey kUserShellFolders = {HKEY_CURRENT_USER, kShellFoldersSubKey};
const ShellFolderKey kMachineShellFolders = {HKEY_LOCAL_MACHINE, kShellFoldersSubKey};

void ShellFolderDiscoveryFrom(const ShellFolderKey& user, const ShellFolderKey& machine) {
    ReadKey(user, kUserRows, sizeof(kUserRows) / sizeof(kUserRows[0]));
    ReadKey(machine, kMachineRows, sizeof(kMachineRows) / sizeof(kMachineRows[0]));
}

void ShellFolderDiscovery() {
    ShellFolderDiscoveryFrom(gUserKey, gMachineKey);
}

void SetShellFolderKeys(const ShellFolderKey& user, const ShellFolderKey& machine) {
    gUserKey = user;
    gMachineKey = machine;
}

const LinkLocation& GetLinkLocation(int row) {
    return gLinkLocations[row];
}

void ClearLinkLocations() {
    memset(gLinkLocations, 0, sizeof(gLinkLocations));
}

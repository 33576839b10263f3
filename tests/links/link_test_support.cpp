/*
 * Helpers for the link tests: they give the program its instance, icon and brush, make per-test
 * scratch registry keys, point the program's shell-folder lookup at those keys for a scope, read
 * and write shell links through the COM IShellLinkA and IPersistFile interfaces, lock a file
 * against writing, and look for a folder that refuses new files. ReadLinkFields and WriteLink need
 * COM initialised on the calling thread before they are called. A RedirectedShellFolders must be
 * destroyed before the ScratchShellKeys whose keys it uses.
 */
#include "link_test_support.h"

#include <shlobj.h>

#include <cstdio>

#include "win/shared_resources.h"
#include "res/resource.h"

namespace {

// Shared by every ScratchShellKeys in the process, so each instance gets its own root: process
// 1234 makes "…\1234_1", then "…\1234_2".
int gScratchCounter = 0;

}  // namespace

// Safe to call before every test: the icon and brush are created only when still null, and are
// then reused, while the instance handle is set every time.
void SetUpProgramState() {
    gShared.instance = GetModuleHandleA(nullptr);
    if (!gShared.applicationIcon) {
        gShared.applicationIcon = static_cast<HICON>(LoadImageA(
            gShared.instance, MAKEINTRESOURCEA(IDI_APPLICATION_ICON), IMAGE_ICON, 16, 16, 0));
    }
    if (!gShared.dialogBrush) {
        gShared.dialogBrush = CreateSolidBrush(kDialogGrey);
    }
}

// Both scratch keys are created at once so that they exist even before any value is set; a failed
// create is ignored here because SetRaw creates the key again.
ScratchShellKeys::ScratchShellKeys() {
    char root[128];
    snprintf(root, sizeof(root), "Software\\Velloran_DEVORA_tests\\%lu_%d", GetCurrentProcessId(),
             ++gScratchCounter);
    root_ = root;
    userSubKey_ = root_ + "\\User Shell Folders";
    machineSubKey_ = root_ + "\\Machine Shell Folders";
    for (const ShellFolderKey& key : {User(), Machine()}) {
        HKEY created = nullptr;
        if (RegCreateKeyExA(key.root, key.subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created,
                            nullptr) == ERROR_SUCCESS) {
            RegCloseKey(created);
        }
    }
}

ScratchShellKeys::~ScratchShellKeys() {
    // The same root name is removed from both hives, whichever of them User() and Machine()
    // actually point into.
    RegDeleteTreeA(HKEY_CURRENT_USER, root_.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, root_.c_str());
    // Drop the common parent once no test holds a key under it.
    RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Velloran_DEVORA_tests");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Velloran_DEVORA_tests");
}

// Creates the key if it is missing, for example after RemoveKey, and ignores failures, so a test
// sees them only through what the program then reads.
void ScratchShellKeys::SetRaw(const ShellFolderKey& key, const char* name, DWORD type,
                              const void* data, DWORD length) {
    HKEY opened = nullptr;
    if (RegCreateKeyExA(key.root, key.subKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &opened,
                        nullptr) != ERROR_SUCCESS) {
        return;
    }
    RegSetValueExA(opened, name, 0, type, static_cast<const BYTE*>(data), length);
    RegCloseKey(opened);
}

void ScratchShellKeys::SetText(const ShellFolderKey& key, const char* name,
                               const std::string& text) {
    // The length counts the terminating null, as REG_SZ data needs: "C:\x" is 4 characters and 5
    // bytes.
    SetRaw(key, name, REG_SZ, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

// A missing key or value is a no-op.
void ScratchShellKeys::Remove(const ShellFolderKey& key, const char* name) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(key.root, key.subKey, 0, KEY_ALL_ACCESS, &opened) == ERROR_SUCCESS) {
        RegDeleteValueA(opened, name);
        RegCloseKey(opened);
    }
}

void ScratchShellKeys::RemoveKey(const ShellFolderKey& key) {
    RegDeleteTreeA(key.root, key.subKey);
}

RedirectedShellFolders::RedirectedShellFolders(const ShellFolderKey& user,
                                               const ShellFolderKey& machine) {
    SetShellFolderKeys(user, machine);
}

// Restores the fixed default keys, not whatever was set before this object was constructed.
RedirectedShellFolders::~RedirectedShellFolders() {
    SetShellFolderKeys(kUserShellFolders, kMachineShellFolders);
}

std::string ExecutablePathForTest() {
    char path[MAX_PATH * 2] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    return path;
}

// Returns fields with loaded false if creation, the interface query or Load fails. The path is
// converted from the ANSI code page, so a name in code page 932 loads as it was written.
LinkFields ReadLinkFields(const std::string& shortcutPath) {
    LinkFields fields;
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return fields;
    }
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        WCHAR wide[MAX_PATH * 2];
        MultiByteToWideChar(CP_ACP, 0, shortcutPath.c_str(), -1, wide, MAX_PATH * 2);
        if (SUCCEEDED(file->Load(wide, STGM_READ))) {
            fields.loaded = true;
            char text[1040] = {};
            link->GetPath(text, sizeof(text), nullptr, 0);
            fields.target = text;
            // The buffer is emptied before each getter so that a getter that writes nothing leaves
            // an empty field, not the previous field's text.
            text[0] = '\0';
            link->GetWorkingDirectory(text, sizeof(text));
            fields.workingDirectory = text;
            text[0] = '\0';
            link->GetArguments(text, sizeof(text));
            fields.arguments = text;
            text[0] = '\0';
            link->GetDescription(text, sizeof(text));
            fields.description = text;
            text[0] = '\0';
            link->GetIconLocation(text, sizeof(text), &fields.iconIndex);
            fields.iconPath = text;
        }
        file->Release();
    }
    link->Release();
    return fields;
}

void WriteLink(const std::string& shortcutPath, const std::string& target,
               const std::string& description) {
    IShellLinkA* link = nullptr;
    IPersistFile* file = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
        return;
    }
    // An empty target leaves the link's path unset, so a link with no target can be written; every
    // failure is silent.
    if (!target.empty()) {
        link->SetPath(target.c_str());
    }
    link->SetDescription(description.c_str());
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        WCHAR wide[MAX_PATH * 2];
        MultiByteToWideChar(CP_ACP, 0, shortcutPath.c_str(), -1, wide, MAX_PATH * 2);
        file->Save(wide, TRUE);
        file->Release();
    }
    link->Release();
}

// Adds a separator only when the last byte is not a backslash: "C:\x" becomes
// "C:\x\Velloran_DEVORA [Ostrevin].lnk", while "C:\" gets no second backslash.
std::string ShortcutIn(const std::string& folder) {
    std::string path = folder;
    if (!path.empty() && path.back() != '\\') {
        path += '\\';
    }
    return path + "Velloran_DEVORA [Ostrevin].lnk";
}

// If a write handle can still be opened despite the attribute, a read handle that shares only
// reading is kept open, so any later open for writing fails with a sharing violation instead.
ReadOnlyFile::ReadOnlyFile(const std::string& path) : path_(path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
    HANDLE probe = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, 0, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        lock_ = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    }
}

// The lock is closed before the attribute is cleared, leaving the file writable and deletable for
// the scratch folder's cleanup.
ReadOnlyFile::~ReadOnlyFile() {
    if (lock_ != INVALID_HANDLE_VALUE) {
        CloseHandle(lock_);
    }
    SetFileAttributesA(path_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

std::string UnwritableFolder() {
    // Under Wine, Z: is the Unix root, and /sys and /proc refuse new files
    // even to root.
    for (const char* candidate : {"Z:\\sys", "Z:\\proc"}) {
        DWORD attributes = GetFileAttributesA(candidate);
        if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            continue;
        }
        // A folder counts as unwritable only if creating a new file in it actually fails. A probe
        // that succeeds is deleted, and the next candidate is tried.
        std::string probe = std::string(candidate) + "\\devora_probe.tmp";
        HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return candidate;
        }
        CloseHandle(file);
        DeleteFileA(probe.c_str());
    }
    return "";
}

#pragma once

// Scratch folders, scratch registry keys, shortcut files written and read by
// the test itself (independently of the code under test), and the program
// state the Links dialog needs.

#include <windows.h>
#include <objbase.h>

#include <string>
#include <vector>

#include "support/box_checks.h"
#include "support/file_bytes.h"
#include "support/scratch_folder.h"
#include "support/text_case.h"

#include "links/shell_folder_discovery.h"

// COM for the test's thread, as start-up gives it to the program.
class ComScope {
public:
    ComScope() { CoInitialize(nullptr); }
    ~ComScope() { CoUninitialize(); }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;
};

// Instance, icon and brush in gShared, as start-up leaves them.
void SetUpProgramState();

// Two scratch keys standing in for the shell's "Shell Folders" keys: one
// under HKEY_CURRENT_USER, one under HKEY_LOCAL_MACHINE. Deleted on
// destruction, so the prefix is left as it was.
class ScratchShellKeys {
public:
    ScratchShellKeys();
    ~ScratchShellKeys();
    ScratchShellKeys(const ScratchShellKeys&) = delete;
    ScratchShellKeys& operator=(const ScratchShellKeys&) = delete;

    ShellFolderKey User() const { return {HKEY_CURRENT_USER, userSubKey_.c_str()}; }
    ShellFolderKey Machine() const { return {HKEY_LOCAL_MACHINE, machineSubKey_.c_str()}; }

    // Writes a value of any type; `data` is stored as given (no terminator
    // is added).
    void SetRaw(const ShellFolderKey& key, const char* name, DWORD type, const void* data,
                DWORD length);
    // A REG_SZ with its terminator.
    void SetText(const ShellFolderKey& key, const char* name, const std::string& text);
    void Remove(const ShellFolderKey& key, const char* name);
    // Removes the whole key, as if the shell had none.
    void RemoveKey(const ShellFolderKey& key);

private:
    std::string root_;
    std::string userSubKey_;
    std::string machineSubKey_;
};

// Makes ShellFolderDiscovery read the given keys for as long as it lives.
class RedirectedShellFolders {
public:
    RedirectedShellFolders(const ShellFolderKey& user, const ShellFolderKey& machine);
    ~RedirectedShellFolders();
    RedirectedShellFolders(const RedirectedShellFolders&) = delete;
    RedirectedShellFolders& operator=(const RedirectedShellFolders&) = delete;
};

std::string ExecutablePathForTest();

// What a shortcut holds, read through the shell by the test itself.
struct LinkFields {
    bool loaded = false;
    std::string target;
    std::string workingDirectory;
    std::string arguments;
    std::string description;
    std::string iconPath;
    int iconIndex = -1;
};
LinkFields ReadLinkFields(const std::string& shortcutPath);
// Writes a shortcut with the given target; an empty target writes a link
// that names no file at all. `description` tells test shortcuts apart.
void WriteLink(const std::string& shortcutPath, const std::string& target,
               const std::string& description = "written by the test");

std::string ShortcutIn(const std::string& folder);

// Keeps a file from being opened for writing, as the read-only attribute
// does for an ordinary user. Under Wine, root ignores that attribute, so a
// handle that shares reading only does the refusing there.
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

private:
    std::string path_;
    HANDLE lock_ = INVALID_HANDLE_VALUE;
};

// An existing folder in which no file can be created, or "" when this
// machine offers none.
std::string UnwritableFolder();

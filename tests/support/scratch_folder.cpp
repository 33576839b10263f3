/*
 * Makes, fills and removes the test folders under the temporary folder. MakeFolders creates the
 * missing parents first, walking up by recursion. RemoveTree converts the path to UTF-16 and
 * deletes bottom-up. A ScratchFolder takes a name built from the process id and a counter, clears
 * any leftover of that name and creates it; its destructor removes the whole tree.
 */
#include "support/scratch_folder.h"

#include <cstdio>

namespace {

// Numbers the ScratchFolders of this process, so two alive at once never share a name; the process
// id tells processes apart.
int gScratchCounter = 0;

// By UTF-16 names: a test may leave files whose names the ANSI code page
// cannot write, which the A functions could find but not delete.
void RemoveWideTree(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") {
                continue;
            }
            const std::wstring child = path + L"\\" + name;
            // Clears read-only and other attributes, without which DeleteFileW and
            // RemoveDirectoryW refuse the entry.
            SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveWideTree(child);
            } else {
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    // Runs after the contents are gone, since RemoveDirectoryW removes only an empty folder.
    RemoveDirectoryW(path.c_str());
}

}  // namespace

bool MakeFolders(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    }
    size_t slash = path.find_last_of('\\');
    // Stops before a drive root: in "C:\x" the slash is at index 2, so "C:" is never created.
    if (slash != std::string::npos && slash > 2) {
        MakeFolders(path.substr(0, slash));
    }
    return CreateDirectoryA(path.c_str(), nullptr) != FALSE;
}

void RemoveTree(const std::string& path) {
    const std::wstring wide = WidePath(path);
    if (wide.empty()) {
        return;  // never the root of the drive
    }
    RemoveWideTree(wide);
}

std::wstring WidePath(const std::string& path) {
    // The count includes the terminator: "C:\a" gives 5, and the resize below drops it to 4.
    const int count = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    if (count <= 0) {
        return std::wstring();
    }
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, &wide[0], count);
    wide.resize(static_cast<size_t>(count - 1));
    return wide;
}

ScratchFolder::ScratchFolder() {
    char temp[MAX_PATH] = {};
    GetTempPathA(sizeof(temp), temp);
    char name[MAX_PATH];
    snprintf(name, sizeof(name), "%sdevora_test_%lu_%d", temp, GetCurrentProcessId(),
             ++gScratchCounter);
    path_ = name;
    // A folder left under this name by an earlier process with the same id is emptied first.
    RemoveTree(path_);
    CreateDirectoryA(path_.c_str(), nullptr);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(path_);
}

std::string ScratchFolder::MakeFolder(const std::string& relative) const {
    std::string full = path_ + "\\" + relative;
    MakeFolders(full);
    return full;
}

std::string ScratchFolder::MakeFolderOfLength(size_t length) const {
    // Steps of at most 40 characters keep every part of the path short.
    std::string full = path_;
    while (full.size() < length) {
        // One character is kept for the backslash. With a 30-character path_ and length 72: left
        // 41, step 39 (not 40, which would leave one character), giving 70; then left 1, step 1,
        // giving 72.
        size_t left = length - full.size() - 1;
        size_t step = left > 40 ? 40 : left;
        if (left - step == 1) {
            --step;  // a last part needs a backslash and a letter
        }
        full += "\\" + std::string(step, 'd');
        CreateDirectoryA(full.c_str(), nullptr);
    }
    return full;
}

// A fresh folder that is the current folder while the object lives: the
// DataFile and its backups are addressed by bare names there. Everything in
// it is deleted afterwards.
#pragma once

#include <windows.h>

#include "support/file_bytes.h"

#include <cstdio>
#include <string>

// Each instance makes a folder under the temp path, named with the process id and a counter, and
// makes it current; the destructor restores the previous current folder and then deletes the files
// and the folder.
class ScratchFolder {
public:
    ScratchFolder() {
        GetCurrentDirectoryA(sizeof(previous_), previous_);
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        // The counter gives each folder of one process its own name, as devora_test_1234_1 and
        // then devora_test_1234_2 for process 1234.
        static unsigned counter = 0;
        char path[MAX_PATH];
        snprintf(path, sizeof(path), "%sdevora_test_%lu_%u", temp, GetCurrentProcessId(),
                 ++counter);
        path_ = path;
        CreateDirectoryA(path, nullptr);
        SetCurrentDirectoryA(path);
    }
    ~ScratchFolder() {
        // The folder is left first, since a folder that is a process's current folder cannot be
        // removed.
        SetCurrentDirectoryA(previous_);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                // Only files are deleted, so RemoveDirectoryA succeeds only when no subfolder was
                // made inside.
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    const std::string file = path_ + "\\" + found.cFileName;
                    // Clears read-only, which DeleteFileA would refuse.
                    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(file.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    // Copies are deleted so only one object restores the folder and deletes it.
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    char previous_[MAX_PATH] = {};
    std::string path_;
};

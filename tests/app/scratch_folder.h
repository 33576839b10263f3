// A fresh folder that is the current folder while the object lives: the
// DataFile and its backups are addressed by bare names there. Everything in
// it is deleted afterwards.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

class ScratchFolder {
public:
    ScratchFolder() {
        GetCurrentDirectoryA(sizeof(previous_), previous_);
        char temp[MAX_PATH];
        GetTempPathA(sizeof(temp), temp);
        static unsigned counter = 0;
        char path[MAX_PATH];
        snprintf(path, sizeof(path), "%sdevora_test_%lu_%u", temp, GetCurrentProcessId(),
                 ++counter);
        path_ = path;
        CreateDirectoryA(path, nullptr);
        SetCurrentDirectoryA(path);
    }
    ~ScratchFolder() {
        SetCurrentDirectoryA(previous_);
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    const std::string file = path_ + "\\" + found.cFileName;
                    SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileA(file.c_str());
                }
            } while (FindNextFileA(search, &found));
            FindClose(search);
        }
        RemoveDirectoryA(path_.c_str());
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return path_; }

private:
    char previous_[MAX_PATH] = {};
    std::string path_;
};

// Writes the bytes as they are (no text-mode translation).
inline void WriteFileBytes(const std::string& name, const std::string& bytes) {
    FILE* file = fopen(name.c_str(), "wb");
    if (file) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

inline bool FileExists(const std::string& name) {
    return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The bytes of a file, or "<missing>" when it cannot be opened.
inline std::string ReadFileBytes(const std::string& name) {
    FILE* file = fopen(name.c_str(), "rb");
    if (!file) {
        return "<missing>";
    }
    std::string bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.append(buffer, n);
    }
    fclose(file);
    return bytes;
}

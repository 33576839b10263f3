#pragma once

// Scratch folders for the tests under Wine.

#include <windows.h>

#include <string>

#include "support/current_folder.h"

// Creates a folder and its missing parents; false when it is not a folder
// afterwards.
bool MakeFolders(const std::string& path);
// Deletes a folder with everything in it, read-only files and names outside
// the ANSI code page too.
void RemoveTree(const std::string& path);
// An ANSI path in UTF-16, to build paths the ANSI code page cannot write.
std::wstring WidePath(const std::string& path);

// A new empty folder under the temporary folder, removed with everything in
// it when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    virtual ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Absolute, without a trailing backslash.
    const std::string& Path() const { return path_; }
    // Creates `relative` (which may hold backslashes) and its parents inside;
    // returns the full path.
    std::string MakeFolder(const std::string& relative) const;
    // A folder inside whose full path is exactly `length` characters long.
    std::string MakeFolderOfLength(size_t length) const;

private:
    std::string path_;
};

// A scratch folder that is also the current folder while it lives: the
// program addresses its DataFile, backups and acceptance file by bare names.
class CurrentScratchFolder : public ScratchFolder {
private:
    // Made after the folder and left before it goes.
    CurrentFolder current_{Path()};
};

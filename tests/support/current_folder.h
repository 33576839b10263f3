#pragma once

// The program addresses its DataFile, backups and acceptance file by bare
// names, so tests run it inside a folder of their own. Portable: the native
// tests use it too.

#include <string>

// Makes `folder` the current folder for the lifetime of the object, and the
// previous one again afterwards. Declare it after the folder it enters: a
// current folder cannot be removed. Throws when the folder cannot be entered,
// which fails the test instead of letting it write somewhere else.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& folder);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::string previous_;
};

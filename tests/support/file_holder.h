#pragma once

// Another program's open handle on a file, as the tests make one: a virus
// scanner, an editor, a second writer. Wine checks the sharing of handles of
// one process against each other as Windows does, so a handle of the test's
// own stands for another program's.

#include <windows.h>

#include <string>
#include <thread>

class FileHolder {
public:
    // Opens `name` (created when missing) with `access` and `share` at once;
    // with `releaseAfter` (milliseconds) a thread of its own closes it after
    // that long, as a scanner lets go of a file it looked at. Otherwise, and
    // at the latest, it is closed when the object goes.
    FileHolder(const std::string& name, DWORD access, DWORD share, DWORD releaseAfter = INFINITE);
    ~FileHolder();
    FileHolder(const FileHolder&) = delete;
    FileHolder& operator=(const FileHolder&) = delete;

    bool Held() const { return held_; }

private:
    HANDLE handle_;
    bool held_;
    HANDLE release_ = nullptr;  // set: close now
    std::thread releaser_;
};

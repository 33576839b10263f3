#pragma once

// Fixtures of the web tests under Wine: what would have been opened, a
// scratch folder for the pages, and TEMP / TMP as the C runtime sees them.

#include <windows.h>

#include <string>
#include <vector>

#include "support/file_bytes.h"
#include "support/scratch_folder.h"

// Replaces the shell opener for its lifetime and records every target, so
// no browser starts while the tests run.
class OpenRecorder {
public:
    OpenRecorder();
    ~OpenRecorder();
    OpenRecorder(const OpenRecorder&) = delete;
    OpenRecorder& operator=(const OpenRecorder&) = delete;

    const std::vector<std::string>& Opened() const;
    void Clear();
};

// Saves TEMP and TMP and restores them at destruction.
class TempVariables {
public:
    TempVariables();
    ~TempVariables();
    TempVariables(const TempVariables&) = delete;
    TempVariables& operator=(const TempVariables&) = delete;

    // Sets `name` for getenv; null removes it. An empty value cannot be set
    // through _putenv (it removes), so it goes through the process
    // environment, which Wine's runtime copies on the next _putenv; callers
    // check getenv before relying on it.
    static void Set(const char* name, const char* value);

private:
    struct Saved {
        bool present;
        std::string value;
    };
    Saved temp_;
    Saved tmp_;
};

// Names in a folder, "." and ".." left out, sorted.
std::vector<std::string> FolderEntries(const std::string& folder);
// The text of getenv(name), or "<unset>".
std::string RuntimeVariable(const char* name);

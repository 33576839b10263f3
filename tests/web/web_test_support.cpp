/*
 * Test fixtures that keep tests from starting a browser and from losing the environment.
 * OpenRecorder installs an opener that appends each target to one shared list, and puts the
 * previous opener back on destruction. TempVariables captures TEMP and TMP on construction and
 * writes them back through Set on destruction. FolderEntries and RuntimeVariable report a folder's
 * names and a variable as getenv sees it.
 */
#include "tests/web/web_test_support.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "web/target_opener.h"

namespace {

std::vector<std::string> gOpened;
TargetOpener gPreviousOpener = nullptr;

void RecordOpen(const char* target) {
    // A null target is recorded as "<null>", so the call still shows in the list.
    gOpened.push_back(target ? target : "<null>");
}

}  // namespace

OpenRecorder::OpenRecorder() {
    gOpened.clear();
    gPreviousOpener = SetTargetOpener(RecordOpen);
}

OpenRecorder::~OpenRecorder() {
    SetTargetOpener(gPreviousOpener);
    gOpened.clear();
}

const std::vector<std::string>& OpenRecorder::Opened() const {
    return gOpened;
}

void OpenRecorder::Clear() {
    gOpened.clear();
}

TempVariables::TempVariables() {
    const char* temp = getenv("TEMP");
    const char* tmp = getenv("TMP");
    // present tells an unset variable from one set to empty, since both leave value as "".
    temp_ = {temp != nullptr, temp ? temp : ""};
    tmp_ = {tmp != nullptr, tmp ? tmp : ""};
}

TempVariables::~TempVariables() {
    Set("TEMP", temp_.present ? temp_.value.c_str() : nullptr);
    Set("TMP", tmp_.present ? tmp_.value.c_str() : nullptr);
}

void TempVariables::Set(const char* name, const char* value) {
    if (value && value[0] == '\0') {
        SetEnvironmentVariableA(name, "");
        // Setting and then clearing a dummy variable makes the runtime copy the process
        // environment, so the empty value set just above reaches getenv.
        _putenv("DEVORA_WEB_TEST_SYNC=1");
        _putenv("DEVORA_WEB_TEST_SYNC=");
        return;
    }
    const std::string assignment = std::string(name) + "=" + (value ? value : "");
    _putenv(assignment.c_str());
}

std::vector<std::string> FolderEntries(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    // The "*" pattern matches every entry; a folder that cannot be searched gives an empty list.
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return names;
    }
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    // Sorting keeps the result independent of the order in which the file system lists entries.
    std::sort(names.begin(), names.end());
    return names;
}

std::string RuntimeVariable(const char* name) {
    const char* value = getenv(name);
    return value ? value : "<unset>";
}

#pragma once

// The top-level windows of another process, picked by class and title: its
// main window, its message boxes. Header-only, so that helper programs that
// link no test library (the soak's driver) use it as well.

#include <windows.h>

#include <cstring>
#include <vector>

namespace process_windows_detail {

struct Search {
    DWORD processId;
    std::vector<HWND> found;
};

// A window enumeration callback is CALLBACK (stdcall in the x86 build), which
// a lambda cannot be.
inline BOOL CALLBACK CollectWindowOf(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->processId) {
        search->found.push_back(window);
    }
    return TRUE;
}

}  // namespace process_windows_detail

// The top-level windows of process `processId`, in EnumWindows order.
inline std::vector<HWND> TopLevelWindowsOf(DWORD processId) {
    process_windows_detail::Search search = {processId, {}};
    EnumWindows(process_windows_detail::CollectWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// True when `window` has the class `className` (null: any class) and exactly
// the title `title`.
inline bool WindowIs(HWND window, const char* className, const char* title) {
    char actualClass[64] = {};
    char actualTitle[256] = {};
    GetClassNameA(window, actualClass, sizeof(actualClass));
    GetWindowTextA(window, actualTitle, sizeof(actualTitle));
    return (!className || strcmp(actualClass, className) == 0) && strcmp(actualTitle, title) == 0;
}

// The first top-level window of `processId` with that class (null: any) and
// title, or null.
inline HWND FindWindowOf(DWORD processId, const char* className, const char* title) {
    for (HWND window : TopLevelWindowsOf(processId)) {
        if (WindowIs(window, className, title)) {
            return window;
        }
    }
    return nullptr;
}

#pragma once

// The real program as the suites that start it (and the tools that drive it
// from outside) know it: its window titles, the line of an accepted first
// run, its Exit command, its path with backslashes. Written out here rather
// than taken from the program's sources: a changed title or text fails them.

#include <windows.h>

#include <string>

constexpr char kProductTitle[] = "Velloran_DEVORA v1.0.2.7";
constexpr char kMainTitle[] = "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN";
constexpr char kAcceptance[] =
    "The Terms and Conditions and Disclaimer for 'Velloran_DEVORA v1.0.2.7' have been accepted.";
constexpr WORD kExitCommand = 40001;

// A build path as Windows programs take it on their command lines.
inline std::string Backslashes(std::string path) {
    for (char& ch : path) {
        if (ch == '/') {
            ch = '\\';
        }
    }
    return path;
}

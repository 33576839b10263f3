#pragma once

// The real program as the suites that start it (and the tools that drive it
// from outside) know it: its main window's title, the line of an accepted
// first run, its Exit command, its path with backslashes.

#include <windows.h>

#include <string>

#include "base/product.h"
#include "base/user_texts.h"
#include "support/formatted_text.h"

// Written out: a changed title fails the suites that look for the window.
constexpr char kMainTitle[] = "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN";
inline const std::string kAcceptance = FormattedText(kAcceptanceFormat, kProductTitle);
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

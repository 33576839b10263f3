#pragma once

// For the fuzzers: a private folder in the system's temporary folder, made
// once and removed at exit, so runs never touch the working folder.

#include <string>

const std::string& FuzzFolder();
std::string FuzzFile(const char* name);  // a path inside FuzzFolder()

// Ends the run with a crash report when the fast code and the literal
// algorithm disagree.
[[noreturn]] void FuzzMismatch(const char* what);

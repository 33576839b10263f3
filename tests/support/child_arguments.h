#pragma once

// The command line of a test's child program (other_writer.cpp,
// reliability/kill_child.cpp), split at blanks: the tests name only files and
// events without them, so no argument holds one.

#include <windows.h>

#include <cstring>

template <int kMost>
class ChildArguments {
public:
    explicit ChildArguments(const char* commandLine) {
        lstrcpynA(line_, commandLine, sizeof(line_));
        for (char* word = strtok(line_, " \t"); word && count_ < kMost;
             word = strtok(nullptr, " \t")) {
            words_[count_++] = word;
        }
    }
    ChildArguments(const ChildArguments&) = delete;
    ChildArguments& operator=(const ChildArguments&) = delete;

    int Count() const { return count_; }
    // The argument at `index`, or null past the last one given.
    const char* operator[](int index) const { return index < count_ ? words_[index] : nullptr; }

private:
    char line_[1024];
    char* words_[kMost] = {};
    int count_ = 0;
};

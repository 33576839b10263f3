#pragma once

// The Rules the append trials write, the same in the child and the trial.

#include <string>

constexpr long kKillTrialMostRules = 100000;

// Paths of varied length, now and then most of a line buffer, so that
// a write of one Rule also crosses the page boundaries of the file.
inline std::string KillTrialRulePath(long index) {
    std::string path = "C:\\Kill Trial\\folder" + std::to_string(index % 97) + "\\";
    path += std::string(static_cast<size_t>(index * 37 % 200), 'p');
    if (index % 13 == 0) {
        path += std::string(700, 'L');
    }
    return path + "\\program" + std::to_string(index) + ".exe";
}

inline const char* KillTrialRuleClass(long index) {
    static const char* const kClasses[] = {"HIGH_PRIORITY_CLASS", "IDLE_PRIORITY_CLASS",
                                           "ABOVE_NORMAL_PRIORITY_CLASS", "NULL"};
    return kClasses[index % 4];
}

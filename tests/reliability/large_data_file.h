#pragma once

// The DataFile the kill trials and the writer trials compact.

#include <cstdio>
#include <string>

// 100,000 Rules over 25,000 paths: duplicates, NULL and invalid Rules,
// letter cases and blank lines, about 6.7 MB (1.86 MB compacted).
inline std::string LargeDataFile() {
    static const char* const kClasses[] = {"HIGH_PRIORITY_CLASS", "idle_priority_class", "NULL",
                                           "ABOVE_NORMAL_PRIORITY_CLASS", "FAST"};
    std::string content;
    char rule[160];
    for (int i = 0; i < 100000; ++i) {
        const int path = (i * 7919) % 25000;
        snprintf(rule, sizeof(rule),
                 "%s:\\Program Files\\Vendor%03d\\Tool\\program%05d.exe\r\n%s\r\n%s",
                 i % 3 ? "C" : "c", path % 331, path, kClasses[(i / 25000 + path) % 5],
                 i % 17 ? "" : "\r\n");
        content += rule;
    }
    return content;
}

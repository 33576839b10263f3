#include "rules/requested_classes.h"

#include "rules/data_file_lines.h"

std::unordered_map<std::string, std::string> RequestedClasses(
    const DataFileLines& lines, const std::unordered_set<std::string>& keys) {
    std::unordered_map<std::string, std::string> requested;
    DataFileWalk walk(lines);
    std::string path;
    while (const char* pathLine = walk.NextPathLine()) {
        const char* classLine = walk.NextNonEmptyLine();
        if (classLine[0] == '\0') {
            break;
        }
        // Only the running programs' Rules are kept: a long DataFile costs
        // one lookup per Rule, not a map of every Rule.
        path = pathLine;
        if (keys.count(path)) {
            requested[path] = classLine;
        }
    }
    return requested;
}

#include "rules/requested_classes.h"

#include "rules/data_file_lines.h"

#include <vector>

std::unordered_map<std::string, std::string> RequestedClasses(
    const DataFileLines& lines, const std::unordered_set<std::string_view>& keys) {
    std::unordered_map<std::string, std::string> requested;
    // Only the running programs' Rules are kept: a long DataFile costs one
    // look at the length of each Rule's path, and a lookup for the few whose
    // length a key has.
    std::vector<bool> lengths;
    for (std::string_view key : keys) {
        if (key.size() >= lengths.size()) {
            lengths.resize(key.size() + 1);
        }
        lengths[key.size()] = true;
    }
    DataFileWalk walk(lines);
    std::string_view path;
    while (walk.NextPathLine(&path)) {
        const std::string_view className = walk.NextNonEmptyLine();
        if (className.empty()) {
            break;
        }
        if (path.size() < lengths.size() && lengths[path.size()] && keys.count(path)) {
            requested[std::string(path)] = std::string(className);
        }
    }
    return requested;
}

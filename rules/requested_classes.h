#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

class DataFileLines;

// The class the DataFile asks for each of `keys` (paths trimmed and
// upper-cased, as Rules are compared), with the Rules paired strictly (each
// path line takes the next non-empty line as its class line). A later Rule for
// the same path replaces an earlier one, as the enforcement pass also ends
// with the later one. Keys without a Rule are absent; classes are not
// validated.
std::unordered_map<std::string, std::string> RequestedClasses(
    const DataFileLines& lines, const std::unordered_set<std::string_view>& keys);

#include "rules/enforcement_pass.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "rules/process_snapshot.h"
#include "base/text_helpers.h"

namespace {

void ReadOwnPath(ProcessAccess& system, char* ownPath) {
    ownPath[0] = '\0';
    if (system.QueryOwnModuleFileName(ownPath, kOwnPathLength) == 0) {
        ownPath[0] = '\0';
    }
    ownPath[kOwnPathLength - 1] = '\0';
    TrimWhitespace(ownPath);
    ToUpperInPlace(ownPath);
}

// The running processes by upper-cased path, each path's processes in
// enumeration order; the program's own processes apart. Each path is read
// once per pass.
class ProcessPaths {
public:
    void Read(ProcessSnapshot& snapshot, const char* ownPath) {
        char path[kProcessPathLength];
        paths_.reserve(snapshot.Count());
        for (uint32_t i = 0; i < snapshot.Count(); ++i) {
            if (!snapshot.ReadPath(i, path)) {
                continue;
            }
            if (strcmp(path, ownPath) == 0) {
                own_.push_back(i);
            } else {
                paths_.emplace_back(path);
                indices_.push_back(i);
            }
        }
        // The views point into paths_, which no longer grows.
        for (size_t k = 0; k < paths_.size(); ++k) {
            byPath_[paths_[k]].push_back(indices_[k]);
        }
    }

    const std::vector<uint32_t>& Own() const { return own_; }

    // The first process at or after `from`, in enumeration order, whose path
    // equals `line`; false when there is none.
    bool FirstMatch(const char* line, uint32_t from, uint32_t* index) const {
        auto found = byPath_.find(std::string_view(line));
        if (found == byPath_.end()) {
            return false;
        }
        const std::vector<uint32_t>& list = found->second;
        auto it = std::lower_bound(list.begin(), list.end(), from);
        if (it == list.end()) {
            return false;
        }
        *index = *it;
        return true;
    }

private:
    std::vector<std::string> paths_;
    std::vector<uint32_t> indices_;
    std::vector<uint32_t> own_;
    std::unordered_map<std::string_view, std::vector<uint32_t>> byPath_;
};

}  // namespace

// Walking the DataFile line by line against every process would query each
// path once per line; at realtime priority that stalls the machine. Instead
// the paths are read once and indexed. The walk keeps the meaning of the
// line-by-line scan exactly: a path line is compared with the processes in
// enumeration order; a match reads the next non-empty line into the current
// line, and the processes after the match are compared with that line (so a
// class line can itself match a later process), before the next path line.
void ApplyRequestedPrioritiesThrough(ProcessAccess& system, EnforcementHost& host,
                                     const char* dataFileName) {
    FILE* file = OpenTextFile(dataFileName, "rt");
    if (!file) {
        return;
    }
    // Short of memory the pass ends as it began: everything it allocates comes
    // before its first change, and the snapshot closes its handles on the way
    // out. The exception must not reach the window procedure that runs it.
    try {
        std::unique_ptr<ProcessSnapshot> snapshot(new (std::nothrow) ProcessSnapshot(system));
        char ownPath[kOwnPathLength];
        if (snapshot && snapshot->Enumerate()) {
            ReadOwnPath(system, ownPath);
            if (snapshot->OpenAll()) {
                ProcessPaths paths;
                bool pathsRead = false;
                bool reported = false;
                char line[kLineLength];
                while (NextPathLine(file, line)) {
                    if (!pathsRead) {
                        paths.Read(*snapshot, ownPath);
                        pathsRead = true;
                        for (uint32_t i : paths.Own()) {
                            system.SetPriorityClass(snapshot->Handle(i), kRealtimeClass);
                        }
                    }
                    uint32_t from = 0;
                    uint32_t index;
                    while (paths.FirstMatch(line, from, &index)) {
                        from = index + 1;
                        NextNonEmptyLine(file, line);
                        if (line[0] == '\0') {
                            continue;
                        }
                        const PriorityClassEntry* row = FindClassByName(line);
                        ProcessHandle process = snapshot->Handle(index);
                        if (row && !IsNullClass(row)) {
                            if (system.GetPriorityClass(process) != row->classValue) {
                                system.SetPriorityClass(process, row->classValue);
                            }
                        } else if (!row && !reported) {
                            reported = true;
                            host.ShowCorruptNotice();
                        }
                    }
                }
            }
        }
    } catch (const std::bad_alloc&) {
    }
    fclose(file);
}

namespace {

void LowerAllReachable(ProcessAccess& system) {
    std::unique_ptr<ProcessSnapshot> snapshot(new (std::nothrow) ProcessSnapshot(system));
    if (!snapshot || !snapshot->Enumerate()) {
        return;
    }
    char ownPath[kOwnPathLength];
    ReadOwnPath(system, ownPath);
    if (!snapshot->OpenAll()) {
        return;
    }
    char path[kProcessPathLength];
    for (uint32_t i = 0; i < snapshot->Count(); ++i) {
        ProcessHandle process = snapshot->Handle(i);
        if (system.GetPriorityClass(process) == kBelowNormalClass) {
            continue;
        }
        if (!snapshot->ReadPath(i, path)) {
            continue;
        }
        if (strcmp(path, ownPath) == 0) {
            system.SetPriorityClass(process, kRealtimeClass);
            continue;
        }
        if (system.GetPriorityClass(process) == kIdleClass) {
            continue;
        }
        system.SetPriorityClass(process, kBelowNormalClass);
    }
}

}  // namespace

void EmergencyLowerAllThrough(ProcessAccess& system) {
    // As in the enforcement pass, every allocation comes before the first
    // change.
    try {
        LowerAllReachable(system);
    } catch (const std::bad_alloc&) {
    }
}

#include "rules/enforcement_pass.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "rules/data_file_lines.h"
#include "rules/process_snapshot.h"
#include "rules/process_table.h"
#include "base/text_helpers.h"

namespace {

void CopyBounded(char* target, const char* source, size_t size) {
    strncpy(target, source, size - 1);
    target[size - 1] = '\0';
}

// The program's own path, trimmed and upper-cased, and its form.
struct OwnPath {
    char text[kOwnPathLength];
    PathForm form;

    // A process runs the program itself when its path reads the same and is
    // of the same form: a path outside the code page is compared as shown,
    // so that the program and its copies in such a folder stay at realtime
    // and are never lowered. An empty own path (unreadable) matches nothing.
    bool Is(const char* upperPath, PathForm pathForm) const {
        return form != PathForm::Unreadable && pathForm == form && strcmp(upperPath, text) == 0;
    }
};

void ReadOwnPath(ProcessAccess& system, OwnPath* own) {
    own->text[0] = '\0';
    own->form = system.QueryOwnPath(own->text, kOwnPathLength);
    if (own->form == PathForm::Unreadable) {
        own->text[0] = '\0';
    }
    own->text[kOwnPathLength - 1] = '\0';
    TrimWhitespace(own->text);
    ToUpperInPlace(own->text);
}

// The running processes by upper-cased path, each path's processes in
// enumeration order; the program's own processes apart. A path the code page
// cannot write exactly is no path a Rule can name: it is left out.
class ProcessPaths {
public:
    void Read(const ProcessTable& table, const OwnPath& own) {
        char path[kProcessPathLength];
        paths_.reserve(table.Count());
        for (uint32_t i = 0; i < table.Count(); ++i) {
            const ProcessRow& row = table.Row(i);
            if (!row.pathRead) {
                continue;
            }
            CopyBounded(path, table.Path(i).c_str(), sizeof(path));
            ToUpperInPlace(path);
            if (own.Is(path, row.pathExact ? PathForm::Exact : PathForm::NotInCodePage)) {
                own_.push_back(i);
            } else if (row.pathExact) {
                paths_.emplace_back(path);
                indices_.push_back(i);
            }
        }
        // The views point into paths_, which no longer grows.
        for (size_t k = 0; k < paths_.size(); ++k) {
            byPath_[paths_[k]].push_back(indices_[k]);
            lengths_[paths_[k].size()] = true;
        }
    }

    const std::vector<uint32_t>& Own() const { return own_; }

    // The first process at or after `from`, in enumeration order, whose path
    // equals `line`; false when there is none.
    bool FirstMatch(std::string_view line, uint32_t from, uint32_t* index) const {
        // Most lines of a long DataFile name no running program: the length
        // alone rules them out.
        if (line.size() >= kProcessPathLength || !lengths_[line.size()]) {
            return false;
        }
        auto found = byPath_.find(line);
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
    std::bitset<kProcessPathLength> lengths_;
};

// Walking the DataFile line by line against every process would query each
// path once per line; at realtime priority that stalls the machine. Instead
// the paths are read once and indexed. The walk keeps the meaning of the
// line-by-line scan exactly: a path line is compared with the processes in
// enumeration order; a match reads the next non-empty line into the current
// line, and the processes after the match are compared with that line (so a
// class line can itself match a later process), before the next path line.
void ApplyRules(ProcessTable& table, const DataFileLines& lines, EnforcementHost& host) {
    OwnPath own;
    ReadOwnPath(table.System(), &own);
    ProcessPaths paths;
    bool pathsRead = false;
    bool reported = false;
    DataFileWalk walk(lines);
    std::string_view line;
    while (walk.NextPathLine(&line)) {
        if (!pathsRead) {
            paths.Read(table, own);
            pathsRead = true;
            for (uint32_t i : paths.Own()) {
                table.SetClass(i, kRealtimeClass);
            }
        }
        uint32_t from = 0;
        uint32_t index;
        while (paths.FirstMatch(line, from, &index)) {
            from = index + 1;
            line = walk.NextNonEmptyLine();
            if (line.empty()) {
                continue;
            }
            const PriorityClassEntry* row = FindClassByName(line.data());
            if (row && !IsNullClass(row)) {
                if (table.Row(index).classValue != row->classValue) {
                    table.SetClass(index, row->classValue);
                }
            } else if (!row && !reported) {
                reported = true;
                host.ShowCorruptNotice();
            }
        }
    }
}

void ApplyFromDataFile(ProcessAccess& system, EnforcementHost& host, const char* dataFileName,
                       ProcessPathCache* cache) {
    auto lines = std::make_unique<DataFileLines>();
    if (!lines->Read(dataFileName)) {
        return;
    }
    // A DataFile without a Rule asks nothing of any process: none is opened.
    std::string_view first;
    if (!DataFileWalk(*lines).NextPathLine(&first)) {
        return;
    }
    auto table = std::make_unique<ProcessTable>(system, cache);
    if (!table->Take()) {
        return;
    }
    ApplyRules(*table, *lines, host);
}

void LowerAllReachable(ProcessAccess& system) {
    auto snapshot = std::make_unique<ProcessSnapshot>(system);
    if (!snapshot->Enumerate()) {
        return;
    }
    OwnPath own;
    ReadOwnPath(system, &own);
    snapshot->OpenAll();
    char path[kProcessPathLength];
    for (uint32_t i = 0; i < snapshot->Count(); ++i) {
        ProcessHandle process = snapshot->Handle(i);
        if (system.GetPriorityClass(process) == kBelowNormalClass) {
            continue;
        }
        // A path outside the code page is still a path: such a process is
        // lowered like any other, unless it is the program itself.
        const PathForm form = snapshot->ReadPath(i, path);
        if (form == PathForm::Unreadable) {
            continue;
        }
        if (own.Is(path, form)) {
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

// Short of memory a pass ends as it began: what it allocates comes before its
// first change, and the table or snapshot closes its handles on the way out.
// No exception may reach the window procedure that runs the pass: past a
// window procedure it ends the program. Every kind is caught, not only
// std::bad_alloc (a std::length_error passes a bad_alloc guard).
void ApplyRequestedPrioritiesToTable(ProcessTable& table, const DataFileLines& lines,
                                     EnforcementHost& host) {
    try {
        ApplyRules(table, lines, host);
    } catch (...) {
    }
}

void ApplyRequestedPrioritiesFromDataFile(ProcessAccess& system, EnforcementHost& host,
                                          const char* dataFileName, ProcessPathCache* cache) {
    try {
        ApplyFromDataFile(system, host, dataFileName, cache);
    } catch (...) {
    }
}

void EmergencyLowerAllThrough(ProcessAccess& system) {
    try {
        LowerAllReachable(system);
    } catch (...) {
    }
}

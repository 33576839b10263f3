#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/process_access.h"
#include "rules/process_snapshot.h"

// The executable paths of processes seen in earlier refreshes. A process's
// path never changes while it lives, so a refresh reads the path only of a
// process it has not seen; a process is known by its id and creation time,
// since ids are reused.
class ProcessPathCache {
public:
    struct Entry {
        uint64_t created;
        std::string path;
        bool exact;  // false: not in the ANSI code page (PathForm::NotInCodePage)
    };

    // What is kept for this process, or null.
    const Entry* Find(uint32_t id, uint64_t created) const;
    void Keep(uint32_t id, uint64_t created, const char* path, bool exact);
    // Drops every process not in `ids` (those that have ended).
    void KeepOnly(const uint32_t* ids, uint32_t count);
    size_t Size() const { return entries_.size(); }
    void Clear() { entries_.clear(); }

private:
    std::unordered_map<uint32_t, Entry> entries_;
};

// One process of a table.
struct ProcessRow {
    uint32_t id;
    // 0 when it could not be read, or was not asked (a table without cache)
    uint64_t created;
    ProcessHandle handle;  // null when it could not be opened
    uint32_t classValue;   // 0 when it could not be read
    bool pathRead;         // false when the path could not be read
    // False also when the path holds characters the ANSI code page lacks:
    // then it is shown, but never compared with a Rule.
    bool pathExact;
};

// Every running process, enumerated, opened and queried once: path (from the
// cache where it is known) and class. The enforcement pass and the process
// list share one table per refresh. Every handle is closed when the table
// goes, whichever way the refresh ends.
class ProcessTable {
public:
    // `cache` may be null: every path is then read.
    ProcessTable(ProcessAccess& system, ProcessPathCache* cache);
    ProcessTable(const ProcessTable&) = delete;
    ProcessTable& operator=(const ProcessTable&) = delete;

    // False when the enumeration fails or finds nothing. Short of memory it
    // throws; the refresh or pass that takes the table catches that, and every
    // handle opened is closed with the table.
    bool Take();

    uint32_t Count() const { return static_cast<uint32_t>(rows_.size()); }
    const ProcessRow& Row(uint32_t i) const { return rows_[i]; }
    // The path as the system reports it; empty when it could not be read.
    const std::string& Path(uint32_t i) const { return paths_[i]; }

    // Sets the class; when the call succeeds the row takes the class the
    // process then has, so that what the table shows is the class after the
    // pass, also where the system gave less than was asked.
    bool SetClass(uint32_t i, uint32_t classValue);

    ProcessAccess& System() { return system_; }

private:
    ProcessAccess& system_;
    ProcessPathCache* cache_;
    ProcessSnapshot snapshot_;
    std::vector<ProcessRow> rows_;
    std::vector<std::string> paths_;
};

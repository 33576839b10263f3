#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/process_access.h"

class DataFileLines;
class ProcessPathCache;

// What a file looked like when it was last read: a change of either means it
// must be read again. The write time alone misses writes: FAT volumes keep it
// to two seconds, and some tools put the old time back after a write.
struct FileStamp {
    int64_t size = -1;  // -1: the file could not be examined
    uint64_t writeTime = 0;
    bool operator==(const FileStamp& other) const {
        return size == other.size && writeTime == other.writeTime;
    }
};

// Which executable paths the DataFile may name, kept between refreshes as one
// 64-bit hash per line (any line, since a class line can match a process in
// the enforcement walk too). A hash that matches by chance costs one pass the
// next refresh would run anyway; one that is missing cannot happen.
class RulePathIndex {
public:
    using StampOf = FileStamp (*)(const char* fileName);

    // Reads `fileName` again when its stamp differs from the last reading's.
    // False when the file is there but could not be read in full (another
    // program holds it, it is an offline placeholder, it is too large): that
    // attempt is not kept, so the next call reads again. A missing file holds
    // no Rules. Short of memory it throws, and keeps its last reading.
    bool Update(const char* fileName, const FileStamp& stamp);
    // The file Refresh keeps up with, and how it learns the file's stamp.
    void Follow(const char* fileName, StampOf stampOf) {
        fileName_ = fileName;
        stampOf_ = stampOf;
    }
    // Update from the followed file's stamp; true when none is followed.
    bool Refresh() { return !fileName_ || Update(fileName_, stampOf_(fileName_)); }
    // `path` as the system reports it; compared upper-cased, as Rules are.
    bool MayBeNamed(std::string_view path) const;
    size_t Size() const { return hashes_.size(); }

private:
    const char* fileName_ = nullptr;
    StampOf stampOf_ = nullptr;
    bool read_ = false;
    FileStamp stamp_;
    std::vector<uint64_t> hashes_;  // sorted
};

// The processes of the previous tick, and the ones that are new since.
class NewProcessWatch {
public:
    // A process as the watch knows it: by id and creation time, since
    // Windows gives a freed id to the next process at once.
    using Process = ProcessStart;

    // The processes a refresh saw: none of them is new at the next tick.
    void Baseline(const std::vector<Process>& processes);
    // Forgets the baseline: the next tick only takes one (the processes that
    // started while nothing was watched wait for the next refresh).
    void Forget();

    // One tick: one enumeration, and a path query for each process not seen
    // before. True when such a process runs a program the DataFile may name.
    // The rules are refreshed only when there is a new path to compare, so a
    // tick without one costs no look at the DataFile; when they cannot be
    // read, the tick is not taken, and the next one looks at the same new
    // processes again. A process whose path cannot be read yet (still
    // starting) is asked again at the next few ticks; one that has ended is
    // passed over. Short of memory it throws: the tick is its boundary.
    bool NewProgramNamed(ProcessAccess& system, RulePathIndex& rules);

private:
    // Fills current_ in enumeration order; false when the processes cannot
    // be listed. `timesKnown`: every creation time came with the list.
    bool Enumerate(ProcessAccess& system, bool& timesKnown);
    const Process* Previous(uint32_t id) const;
    // current_ becomes the previous tick's processes.
    void Keep(std::unordered_map<uint32_t, int> retries);

    bool haveBaseline_ = false;
    std::vector<Process> previous_;  // sorted by id
    // This tick's processes, in enumeration order. Kept, as previous_ is, so
    // that a tick allocates nothing once they have grown to the table's size.
    std::vector<Process> current_;
    // Processes whose path could not be read yet, by id: ticks left to ask.
    std::unordered_map<uint32_t, int> retries_;
};

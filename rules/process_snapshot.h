#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "rules/process_access.h"

// The processes of one pass: ids in enumeration order and one handle each,
// opened together and all closed when the pass ends, whichever way it ends.
class ProcessSnapshot {
public:
    explicit ProcessSnapshot(ProcessAccess& system) : system_(system) {}
    ~ProcessSnapshot();
    ProcessSnapshot(const ProcessSnapshot&) = delete;
    ProcessSnapshot& operator=(const ProcessSnapshot&) = delete;

    // False when enumeration fails or finds nothing.
    bool Enumerate();
    // Opens every process enumerated. The handle array comes before the first
    // open: short of memory it throws with nothing open.
    void OpenAll();

    uint32_t Count() const { return count_; }
    uint32_t Id(uint32_t i) const { return ids_[i]; }
    ProcessHandle Handle(uint32_t i) const { return handles_[i]; }

    // The executable path as the system reports it (kProcessPathLength
    // bytes); empty when it cannot be read.
    PathForm ReadReportedPath(uint32_t i, char* path);
    // The same, upper-cased but not trimmed: how Rules are matched.
    PathForm ReadPath(uint32_t i, char* path);

private:
    ProcessAccess& system_;
    uint32_t ids_[kMaxProcessIds];
    uint32_t idCount_ = 0;
    std::unique_ptr<ProcessHandle[]> handles_;
    uint32_t count_ = 0;
};

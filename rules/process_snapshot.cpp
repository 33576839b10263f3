/*
 * Holds one pass's processes. Enumerate fills the id array, then OpenAll opens one handle per id,
 * and the destructor closes every non-null handle, so the handles live as long as the snapshot
 * does.
 */
#include "rules/process_snapshot.h"

#include <algorithm>

#include "base/text_helpers.h"

ProcessSnapshot::~ProcessSnapshot() {
    for (uint32_t i = 0; i < count_; ++i) {
        if (handles_[i]) {
            system_.CloseHandle(handles_[i]);
        }
    }
}

bool ProcessSnapshot::Enumerate() {
    uint32_t bytes = 0;
    if (!system_.EnumProcesses(ids_, kProcessIdBufferBytes, &bytes)) {
        return false;
    }
    // Clamps the count to the array's 4096 ids, even if the system reports more bytes than the
    // buffer holds.
    idCount_ = std::min<uint32_t>(bytes / sizeof(uint32_t), kMaxProcessIds);
    return idCount_ > 0;
}

void ProcessSnapshot::OpenAll() {
    handles_ = std::make_unique<ProcessHandle[]>(idCount_);
    count_ = idCount_;
    for (uint32_t i = 0; i < count_; ++i) {
        handles_[i] = system_.OpenProcess(kProcessAllAccess, false, ids_[i]);
    }
}

PathForm ProcessSnapshot::ReadReportedPath(uint32_t i, char* path) {
    return system_.QueryProcessPath(handles_[i], path, kProcessPathLength);
}

PathForm ProcessSnapshot::ReadPath(uint32_t i, char* path) {
    const PathForm form = ReadReportedPath(i, path);
    ToUpperInPlace(path);
    return form;
}

#include "rules/process_table.h"

#include <unordered_set>

const ProcessPathCache::Entry* ProcessPathCache::Find(uint32_t id, uint64_t created) const {
    auto found = entries_.find(id);
    if (found == entries_.end() || found->second.created != created) {
        return nullptr;
    }
    return &found->second;
}

void ProcessPathCache::Keep(uint32_t id, uint64_t created, const char* path, bool exact) {
    Entry& entry = entries_[id];
    entry.created = created;
    entry.path = path;
    entry.exact = exact;
}

void ProcessPathCache::KeepOnly(const uint32_t* ids, uint32_t count) {
    std::unordered_set<uint32_t> running(ids, ids + count);
    for (auto it = entries_.begin(); it != entries_.end();) {
        it = running.count(it->first) ? std::next(it) : entries_.erase(it);
    }
}

ProcessTable::ProcessTable(ProcessAccess& system, ProcessPathCache* cache)
    : system_(system), cache_(cache), snapshot_(system) {}

bool ProcessTable::Take() {
    if (!snapshot_.Enumerate()) {
        return false;
    }
    snapshot_.OpenAll();
    rows_.resize(snapshot_.Count());
    paths_.resize(snapshot_.Count());
    char path[kProcessPathLength];
    for (uint32_t i = 0; i < snapshot_.Count(); ++i) {
        ProcessRow& row = rows_[i];
        row.handle = snapshot_.Handle(i);
        const uint32_t id = snapshot_.Id(i);
        row.id = id;
        // A creation time of 0 (it could not be read) identifies nothing.
        const uint64_t created = cache_ && row.handle ? system_.QueryCreationTime(row.handle) : 0;
        const ProcessPathCache::Entry* known = created ? cache_->Find(id, created) : nullptr;
        if (known) {
            paths_[i] = known->path;
            row.pathRead = true;
            row.pathExact = known->exact;
        } else {
            const PathForm form = snapshot_.ReadReportedPath(i, path);
            row.pathRead = form != PathForm::Unreadable;
            row.pathExact = form == PathForm::Exact;
            if (row.pathRead) {
                paths_[i] = path;
                // A path that cannot be read yet (a process still
                // starting) is asked again next time.
                if (created) {
                    cache_->Keep(id, created, path, row.pathExact);
                }
            }
        }
        row.created = created;
        row.classValue = row.handle ? system_.GetPriorityClass(row.handle) : 0;
    }
    if (cache_) {
        std::vector<uint32_t> ids(snapshot_.Count());
        for (uint32_t i = 0; i < snapshot_.Count(); ++i) {
            ids[i] = snapshot_.Id(i);
        }
        cache_->KeepOnly(ids.data(), static_cast<uint32_t>(ids.size()));
    }
    return true;
}

bool ProcessTable::SetClass(uint32_t i, uint32_t classValue) {
    if (!system_.SetPriorityClass(rows_[i].handle, classValue)) {
        return false;
    }
    // Windows grants REALTIME only with the privilege to raise priorities
    // (an elevated administrator's); anyone else gets HIGH from a call that
    // succeeds all the same. So the class is read back, not assumed.
    rows_[i].classValue = system_.GetPriorityClass(rows_[i].handle);
    return true;
}

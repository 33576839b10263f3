#include "rules/new_process_watch.h"

#include <algorithm>
#include <memory>

#include "rules/data_file_lines.h"

namespace {

// How many more ticks a process whose path cannot be read yet is asked again.
constexpr int kPathRetries = 3;

// FNV-1a over the upper-cased bytes.
uint64_t HashOfUpper(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (char c : text) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    }
    return hash;
}

}  // namespace

bool RulePathIndex::Update(const char* fileName, const FileStamp& stamp) {
    if (read_ && stamp == stamp_) {
        return true;
    }
    std::unique_ptr<DataFileLines> lines(new DataFileLines);
    const bool opened = lines->Read(fileName);
    // A file that is there but would not be read (another program holds it
    // for a moment, a cloud placeholder is offline, a disk error, too large)
    // is no empty one: kept as "no Rules" under its stamp, it would stay so
    // until the file changed again.
    if ((!opened && stamp.size >= 0) || lines->Failed()) {
        return false;
    }
    std::vector<uint64_t> hashes;
    hashes.reserve(lines->Count());
    for (size_t i = 0; i < lines->Count(); ++i) {
        hashes.push_back(HashOfUpper(lines->Line(i)));
    }
    std::sort(hashes.begin(), hashes.end());
    hashes.erase(std::unique(hashes.begin(), hashes.end()), hashes.end());
    hashes.shrink_to_fit();
    hashes_.swap(hashes);
    stamp_ = stamp;
    read_ = true;
    return true;
}

bool RulePathIndex::MayBeNamed(std::string_view path) const {
    return std::binary_search(hashes_.begin(), hashes_.end(), HashOfUpper(path));
}

void NewProcessWatch::Baseline(const std::vector<Process>& processes) {
    current_.assign(processes.begin(), processes.end());
    Keep({});
}

void NewProcessWatch::Forget() {
    haveBaseline_ = false;
    previous_.clear();
    retries_.clear();
}

const NewProcessWatch::Process* NewProcessWatch::Previous(uint32_t id) const {
    auto found = std::lower_bound(previous_.begin(), previous_.end(), id,
                                  [](const Process& p, uint32_t key) { return p.id < key; });
    return found != previous_.end() && found->id == id ? &*found : nullptr;
}

void NewProcessWatch::Keep(std::unordered_map<uint32_t, int> retries) {
    std::sort(current_.begin(), current_.end(),
              [](const Process& a, const Process& b) { return a.id < b.id; });
    previous_.swap(current_);
    retries_.swap(retries);
    haveBaseline_ = true;
}

bool NewProcessWatch::Enumerate(ProcessAccess& system, bool& timesKnown) {
    // Under Wine every call about another process is a round trip to the
    // wineserver, and the tick runs every second: the ids and all their
    // creation times in one, where the system gives them so.
    timesKnown = system.EnumProcessStarts(current_);
    if (timesKnown) {
        if (current_.size() > kMaxProcessIds) {
            current_.resize(kMaxProcessIds);
        }
        return true;
    }
    static_assert(kProcessIdBufferBytes % sizeof(uint32_t) == 0, "whole ids");
    std::unique_ptr<uint32_t[]> ids(new uint32_t[kMaxProcessIds]);
    uint32_t bytes = 0;
    if (!system.EnumProcesses(ids.get(), kProcessIdBufferBytes, &bytes)) {
        return false;
    }
    const size_t count = std::min<size_t>(bytes, kProcessIdBufferBytes) / sizeof(uint32_t);
    current_.resize(count);
    for (size_t k = 0; k < count; ++k) {
        current_[k] = Process{ids[k], 0};
    }
    return true;
}

bool NewProcessWatch::NewProgramNamed(ProcessAccess& system, RulePathIndex& rules) {
    bool timesKnown = false;
    if (!Enumerate(system, timesKnown)) {
        return false;
    }
    const size_t count = current_.size();
    if (!haveBaseline_) {
        // Without the creation times, the newest process is where the next
        // tick's walk stops.
        if (!timesKnown && count > 0) {
            ProcessHandle newest = system.OpenProcess(kProcessAllAccess, false, current_.back().id);
            if (newest) {
                current_.back().created = system.QueryCreationTime(newest);
                system.CloseHandle(newest);
            }
        }
        Keep({});
        return false;
    }
    bool named = false;
    bool rulesRead = false;
    std::unordered_map<uint32_t, int> retries;
    char path[kProcessPathLength];
    // Without the creation times in the list, they are asked one process at
    // a time. The system lists processes in the order they were created, so
    // every process that started since the last tick, one that took a freed
    // id included, comes after all those that were there then. The walk goes
    // back from the newest to the first one the last tick saw with the same
    // id and creation time: the ones before it are the last tick's. An idle
    // tick thus asks one creation time, not one per process.
    bool reachedKnown = false;
    for (size_t k = count; k-- > 0;) {
        Process& process = current_[k];
        const Process* before = Previous(process.id);
        const auto retry = retries_.find(process.id);
        // When a creation time is not known on either side, the id tells.
        auto sameAsBefore = [before](uint64_t created) {
            return before && (created == 0 || before->created == 0 || created == before->created);
        };
        bool same = false;
        ProcessHandle handle = nullptr;
        if (timesKnown) {
            same = sameAsBefore(process.created);
            if (same && process.created == 0) {
                process.created = before->created;
            }
            if (same && retry == retries_.end()) {
                continue;  // known: nothing to ask
            }
            handle = system.OpenProcess(kProcessAllAccess, false, process.id);
            if (!handle) {
                continue;  // ended already, or not ours to change
            }
        } else {
            if (before) {
                process.created = before->created;
            }
            if (reachedKnown && before && retry == retries_.end()) {
                continue;
            }
            handle = system.OpenProcess(kProcessAllAccess, false, process.id);
            if (!handle) {
                continue;
            }
            const uint64_t created = system.QueryCreationTime(handle);
            same = sameAsBefore(created);
            reachedKnown = reachedKnown || (same && created != 0 && created == before->created);
            if (created != 0) {
                process.created = created;
            }
            if (same && retry == retries_.end()) {
                system.CloseHandle(handle);
                continue;
            }
        }
        const int left = same ? retry->second - 1 : kPathRetries;
        const uint32_t length = system.QueryModuleFileName(handle, path, sizeof(path));
        system.CloseHandle(handle);
        if (length == 0) {
            if (left > 0) {
                retries[process.id] = left;
            }
            continue;
        }
        path[sizeof(path) - 1] = '\0';
        if (!rulesRead) {
            if (!rules.Refresh()) {
                return false;
            }
            rulesRead = true;
        }
        named = named || rules.MayBeNamed(std::string_view(path));
    }
    Keep(std::move(retries));
    return named;
}

#include "rules/new_process_watch.h"

#include <algorithm>
#include <memory>
#include <new>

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

void RulePathIndex::Update(const char* fileName, const FileStamp& stamp) {
    if (read_ && stamp == stamp_) {
        return;
    }
    std::unique_ptr<DataFileLines> lines(new (std::nothrow) DataFileLines);
    if (!lines) {
        return;  // asked again at the next tick
    }
    lines->Read(fileName);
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
}

bool RulePathIndex::MayBeNamed(std::string_view path) const {
    return std::binary_search(hashes_.begin(), hashes_.end(), HashOfUpper(path));
}

void NewProcessWatch::Baseline(const std::vector<uint32_t>& ids) {
    previous_ = ids;
    std::sort(previous_.begin(), previous_.end());
    retries_.clear();
    haveBaseline_ = true;
}

void NewProcessWatch::Forget() {
    haveBaseline_ = false;
    previous_.clear();
    retries_.clear();
}

bool NewProcessWatch::NewProgramNamed(ProcessAccess& system, RulePathIndex& rules) {
    static_assert(kProcessIdBufferBytes % sizeof(uint32_t) == 0, "whole ids");
    std::unique_ptr<uint32_t[]> ids(new (std::nothrow)
                                        uint32_t[kProcessIdBufferBytes / sizeof(uint32_t)]);
    uint32_t bytes = 0;
    if (!ids || !system.EnumProcesses(ids.get(), kProcessIdBufferBytes, &bytes)) {
        return false;
    }
    std::vector<uint32_t> current(ids.get(), ids.get() + bytes / sizeof(uint32_t));
    std::sort(current.begin(), current.end());
    if (!haveBaseline_) {
        Baseline(current);
        return false;
    }
    bool named = false;
    bool rulesRefreshed = false;
    std::unordered_map<uint32_t, int> retries;
    char path[kProcessPathLength];
    for (uint32_t id : current) {
        auto retry = retries_.find(id);
        if (std::binary_search(previous_.begin(), previous_.end(), id) && retry == retries_.end()) {
            continue;
        }
        ProcessHandle process = system.OpenProcess(kProcessAllAccess, false, id);
        if (!process) {
            continue;  // ended already, or not ours to change
        }
        const uint32_t length = system.QueryModuleFileName(process, path, sizeof(path));
        system.CloseHandle(process);
        if (length == 0) {
            const int left = retry == retries_.end() ? kPathRetries : retry->second - 1;
            if (left > 0) {
                retries[id] = left;
            }
            continue;
        }
        path[sizeof(path) - 1] = '\0';
        if (!rulesRefreshed) {
            rules.Refresh();
            rulesRefreshed = true;
        }
        named = named || rules.MayBeNamed(std::string_view(path));
    }
    previous_.swap(current);
    retries_.swap(retries);
    return named;
}

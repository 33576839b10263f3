#include "rules/data_file_lines.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>

#include "rules/data_file.h"
#include "rules/text_file.h"

namespace {

// Read in large blocks: the text mode of the C library still translates line
// ends and stops at Ctrl-Z, and the lines are cut here exactly as fgets with
// a kLineLength buffer would cut them, without a library call per line.
constexpr size_t kBlockSize = 65536;

}  // namespace

namespace {

bool IsTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

void DataFileLines::Keep(const char* read, size_t length, bool reachedEnd) {
    // What TrimWhitespace and ToUpperInPlace make of the read, in one go: a
    // read is a C string, so a NUL byte ends it.
    if (const void* nul = memchr(read, '\0', length)) {
        length = static_cast<size_t>(static_cast<const char*>(nul) - read);
    }
    size_t end = length;
    while (end > 0 && IsTrimmed(read[end - 1])) {
        --end;
    }
    size_t start = 0;
    while (start < end && IsTrimmed(read[start])) {
        ++start;
    }
    if (start == end) {
        return;
    }
    const size_t kept = end - start;
    if (text_.size() + kept + 1 > UINT32_MAX) {
        full_ = true;  // offsets are 32-bit: a DataFile of 4 GB is read up to there
        return;
    }
    starts_.push_back(static_cast<uint32_t>(text_.size()));
    const size_t at = text_.size();
    text_.append(read + start, kept);
    text_.push_back('\0');
    for (char* c = &text_[at]; *c; ++c) {
        if (*c >= 'a' && *c <= 'z') {
            *c = static_cast<char>(*c - 'a' + 'A');
        }
    }
    lastReachedEnd_ = reachedEnd;
}

bool DataFileLines::Read(const char* fileName) {
    try {
        return ReadAll(fileName);
    } catch (const std::length_error&) {
        // More text than a string can hold (in the x86 build a DataFile of
        // about 1 GiB): the file cannot be read, as if it could not be
        // opened. What was read of it goes at once.
        std::string().swap(text_);
        std::vector<uint32_t>().swap(starts_);
        lastReachedEnd_ = false;
        full_ = false;
        failed_ = true;
        return false;
    }
}

bool DataFileLines::ReadAll(const char* fileName) {
    text_.clear();
    starts_.clear();
    lastReachedEnd_ = false;
    full_ = false;
    failed_ = false;
    // Closed however the reading ends: the buffers below may not be had.
    ScopedFile file(OpenDataFileForReading(fileName));
    if (!file) {
        return false;
    }
    // Sized once from the file: the text held is hardly ever more than it.
    const int64_t size = FileSizeOf(fileName);
    if (size > 0 && static_cast<uint64_t>(size) < UINT32_MAX) {
        text_.reserve(static_cast<size_t>(size));
    }
    std::unique_ptr<char[]> block(new char[kBlockSize]);
    // The read in progress when it spans two blocks.
    char read[kLineLength];
    size_t used = 0;
    size_t got;
    // A short block is not the end in text mode; only an empty one is (the
    // end of the file, a Ctrl-Z or a read error, which keeps what came before
    // it, as the line-by-line readers do).
    while (!full_ && (got = fread(block.get(), 1, kBlockSize, file.get())) > 0) {
        const char* next = block.get();
        const char* end = next + got;
        while (next < end) {
            // A read ends after a line feed or at kLineLength - 1 bytes.
            const size_t room = kLineLength - 1 - used;
            const size_t span = std::min(room, static_cast<size_t>(end - next));
            const char* lineEnd = static_cast<const char*>(memchr(next, '\n', span));
            const size_t take = lineEnd ? static_cast<size_t>(lineEnd - next) + 1 : span;
            const bool complete = lineEnd || take == room;
            if (used == 0 && complete) {
                Keep(next, take, false);
            } else {
                memcpy(read + used, next, take);
                used += take;
                if (complete) {
                    Keep(read, used, false);
                    used = 0;
                }
            }
            next += take;
        }
    }
    // A read cut short by the end of the file: a last line without its line end.
    if (used > 0 && !full_) {
        Keep(read, used, true);
    }
    failed_ = ferror(file.get()) != 0;
    return true;
}

bool DataFileWalk::NextPathLine(std::string_view* line) {
    if (next_ >= lines_.Count() || lines_.IsLast(next_)) {
        next_ = lines_.Count();
        return false;
    }
    *line = lines_.Line(next_++);
    return true;
}

std::string_view DataFileWalk::NextNonEmptyLine() {
    if (next_ >= lines_.Count()) {
        return std::string_view("", 0);
    }
    return lines_.Line(next_++);
}

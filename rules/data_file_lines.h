#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A DataFile read once into memory, in the units of the reading convention:
// its non-empty reads, trimmed and upper-cased, in file order. Every user of
// one refresh (the enforcement pass, the "Requested Priority" column) walks
// this one reading instead of the file.
//
// The texts lie end to end in one buffer, so the whole holds little more than
// the file itself: the text, one terminator and one offset per line.
class DataFileLines {
public:
    // False when the file cannot be opened, or holds more than a string can
    // (std::length_error: a DataFile of 1 GiB in the x86 build); the lines
    // are then empty. A byte-order mark at the very start is passed over. A
    // read error keeps what was read before it, as the line-by-line readers
    // do. Short of memory it throws std::bad_alloc, with the file closed.
    bool Read(const char* fileName);

    size_t Count() const { return starts_.size(); }
    // A line's text, terminated after its end.
    std::string_view Line(size_t i) const {
        const size_t end = i + 1 < starts_.size() ? starts_[i + 1] : text_.size();
        return std::string_view(text_.data() + starts_[i], end - starts_[i] - 1);
    }
    // True for the read that reached the end of the file: a last line without
    // its line end, which never starts a Rule.
    bool IsLast(size_t i) const { return lastReachedEnd_ && i + 1 == starts_.size(); }
    // True when the reading stopped short of the end of the file (a read
    // error, or a file of 4 GB): what was read must not replace the file.
    bool Failed() const { return failed_ || full_; }

    // Bytes held, for the benchmarks.
    size_t BytesHeld() const { return text_.capacity() + starts_.capacity() * sizeof(uint32_t); }

private:
    bool ReadAll(const char* fileName);
    // One read of the reading convention: trimmed, upper-cased and kept
    // unless empty.
    void Keep(const char* read, size_t length, bool reachedEnd);

    std::string text_;
    std::vector<uint32_t> starts_;
    bool lastReachedEnd_ = false;
    bool full_ = false;
    bool failed_ = false;
};

// Walks the lines as the reading convention does: NextPathLine yields the next
// line unless it is the last read; NextNonEmptyLine yields the next line, or
// an empty text when there is none. The texts are terminated after their end.
class DataFileWalk {
public:
    explicit DataFileWalk(const DataFileLines& lines) : lines_(lines) {}
    bool NextPathLine(std::string_view* line);  // false when the reading is over
    std::string_view NextNonEmptyLine();

private:
    const DataFileLines& lines_;
    size_t next_ = 0;
};

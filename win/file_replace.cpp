#include "win/file_replace.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr DWORD kChunk = 64 * 1024;

// Closes a file handle when it goes.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;

    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return handle_; }
    bool Close() {
        bool closed = true;
        if (Valid()) {
            closed = CloseHandle(handle_) != FALSE;
            handle_ = INVALID_HANDLE_VALUE;
        }
        return closed;
    }

private:
    HANDLE handle_;
};

HANDLE OpenForReading(const char* name) {
    // Shared as the C runtime shares: an editor that has the file open does
    // not stop the read.
    return CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on error.
long ReadFull(HANDLE file, char* buffer, DWORD size) {
    DWORD total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!ReadFile(file, buffer + total, size - total, &got, nullptr)) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return static_cast<long>(total);
}

// The whole of `source` into `copy`, then flushed to the disk.
bool WriteFlushedCopy(const char* source, const char* copy) {
    FileHandle in(OpenForReading(source));
    if (!in.Valid()) {
        return false;
    }
    FileHandle out(CreateFileA(copy, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.Valid()) {
        return false;
    }
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    if (!buffer) {
        return false;
    }
    for (;;) {
        const long got = ReadFull(in.Get(), buffer.get(), kChunk);
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            break;
        }
        DWORD put = 0;
        if (!WriteFile(out.Get(), buffer.get(), static_cast<DWORD>(got), &put, nullptr) ||
            put != static_cast<DWORD>(got)) {
            return false;
        }
    }
    // On the disk before it takes the target's name: otherwise a power cut
    // soon after the move could leave the name on an empty file.
    return FlushFileBuffers(out.Get()) != FALSE && out.Close();
}

}  // namespace

bool ReplaceWithCopyOf(const char* source, const char* target) {
    char copy[MAX_PATH + sizeof(kReplacementSuffix)];
    const int length = snprintf(copy, sizeof(copy), "%s%s", target, kReplacementSuffix);
    if (length <= 0 || static_cast<size_t>(length) >= sizeof(copy)) {
        return false;
    }
    if (!WriteFlushedCopy(source, copy) ||
        !MoveFileExA(copy, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileA(copy);
        return false;
    }
    return true;
}

FileComparison CompareFiles(const char* first, const char* other) {
    FileHandle a(OpenForReading(first));
    if (!a.Valid()) {
        return FileComparison::FirstUnreadable;
    }
    FileHandle b(OpenForReading(other));
    std::unique_ptr<char[]> buffers(new (std::nothrow) char[2 * kChunk]);
    if (!buffers) {
        return FileComparison::FirstUnreadable;
    }
    bool same = b.Valid();
    for (;;) {
        const long gotA = ReadFull(a.Get(), buffers.get(), kChunk);
        if (gotA < 0) {
            return FileComparison::FirstUnreadable;
        }
        if (same) {
            const long gotB = ReadFull(b.Get(), buffers.get() + kChunk, kChunk);
            same = gotA == gotB && memcmp(buffers.get(), buffers.get() + kChunk, gotA) == 0;
        }
        if (gotA == 0) {
            break;
        }
    }
    return same ? FileComparison::Same : FileComparison::Different;
}

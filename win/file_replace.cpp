#include "win/file_replace.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "win/file_calls.h"
#include "win/scoped_handles.h"

namespace {

constexpr DWORD kChunk = 64 * 1024;

// The files of a replacement, closed through the calls that opened them
// (win/file_calls.h), so that a test's log of those calls sees every close.
struct ReplacementFileTraits : KernelHandleTraits {
    static bool Close(HANDLE handle) { return UsedFileCalls().closeHandle(handle) != FALSE; }
};
using FileHandle = ScopedWin32Handle<ReplacementFileTraits>;

HANDLE OpenForReading(const char* name) {
    // Shared as the C runtime shares: an editor that has the file open does
    // not stop the read, and neither does the DataFile's own hold.
    HANDLE handle = INVALID_HANDLE_VALUE;
    RetryWhileHeld([&] {
        handle = UsedFileCalls().createFile(
            name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        return handle != INVALID_HANDLE_VALUE;
    });
    return handle;
}

// Reads up to `size` bytes, fewer only at the end of the file; -1 on error.
long ReadFull(HANDLE file, char* buffer, DWORD size) {
    DWORD total = 0;
    while (total < size) {
        DWORD got = 0;
        if (!UsedFileCalls().readFile(file, buffer + total, size - total, &got, nullptr)) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += got;
    }
    return static_cast<long>(total);
}

bool WriteAll(HANDLE file, const char* bytes, DWORD length) {
    DWORD put = 0;
    return UsedFileCalls().writeFile(file, bytes, length, &put, nullptr) && put == length;
}

// Moves `from` to `to`, waiting out a short hold of either.
bool NameWithSuffix(const char* name, const char* suffix, char* out, size_t size) {
    const int length = snprintf(out, size, "%s%s", name, suffix);
    return length > 0 && static_cast<size_t>(length) < size;
}

}  // namespace

bool MoveWaitingOutShortHolds(const char* from, const char* to, DWORD flags) {
    return RetryWhileHeld([&] { return UsedFileCalls().moveFileEx(from, to, flags) != FALSE; });
}

bool PathExists(const char* name) {
    return GetFileAttributesA(name) != INVALID_FILE_ATTRIBUTES;
}

bool WriteFlushedCopy(const char* copy, const char* const* sources, size_t count, bool append) {
    HANDLE created = INVALID_HANDLE_VALUE;
    RetryWhileHeld([&] {
        created = UsedFileCalls().createFile(copy, append ? FILE_APPEND_DATA : GENERIC_WRITE, 0,
                                             nullptr, append ? OPEN_EXISTING : CREATE_ALWAYS,
                                             FILE_ATTRIBUTE_NORMAL, nullptr);
        return created != INVALID_HANDLE_VALUE;
    });
    FileHandle out(created);
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    if (!out.Valid() || !buffer) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        FileHandle in(OpenForReading(sources[i]));
        if (!in.Valid()) {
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
            if (!WriteAll(out.Get(), buffer.get(), static_cast<DWORD>(got))) {
                return false;
            }
        }
    }
    // On the disk before it takes the target's name: otherwise a power cut
    // soon after the move could leave the name on an empty file.
    return UsedFileCalls().flushFileBuffers(out.Get()) != FALSE && out.Close();
}

bool ReplaceWithCopyOf(const char* source, const char* target) {
    char copy[MAX_PATH + sizeof(kReplacementSuffix)];
    if (!NameWithSuffix(target, kReplacementSuffix, copy, sizeof(copy))) {
        return false;
    }
    if (!WriteFlushedCopy(copy, &source, 1, false) ||
        !MoveWaitingOutShortHolds(copy, target,
                                  MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        UsedFileCalls().deleteFile(copy);
        return false;
    }
    return true;
}

bool RotateCopies(const char* source, const char* newer, const char* older) {
    // A copy, not a move: until `newer` is replaced by the second step it
    // still holds its content, and after the second step `older` does.
    if (!ReplaceWithCopyOf(newer, older) && PathExists(newer)) {
        return false;
    }
    return ReplaceWithCopyOf(source, newer);
}

bool PutBackLeftoverCopy(const char* target) {
    if (PathExists(target)) {
        return false;
    }
    char copy[MAX_PATH + sizeof(kReplacementSuffix)];
    char replaced[MAX_PATH + sizeof(kReplacedSuffix)];
    char unplaced[MAX_PATH + sizeof(kUnplacedSuffix)];
    if (!NameWithSuffix(target, kReplacementSuffix, copy, sizeof(copy)) ||
        !NameWithSuffix(target, kReplacedSuffix, replaced, sizeof(replaced)) ||
        !NameWithSuffix(target, kUnplacedSuffix, unplaced, sizeof(unplaced))) {
        return false;
    }
    if (PathExists(copy)) {
        // With the file moved away beside it, the replacement stopped
        // between its two moves. The copy was made from that file, held so
        // that nobody could add to it, so it holds all of it.
        if (!MoveWaitingOutShortHolds(copy, target, MOVEFILE_WRITE_THROUGH)) {
            return false;
        }
        if (PathExists(replaced)) {
            UsedFileCalls().deleteFile(replaced);
        }
        return true;
    }
    return PathExists(unplaced) &&
           MoveWaitingOutShortHolds(unplaced, target, MOVEFILE_WRITE_THROUGH);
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

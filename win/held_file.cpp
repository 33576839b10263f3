#include "win/held_file.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "win/file_calls.h"

namespace {

// Replacements in a row when another program creates the target in the
// moment between the two moves: each such moment lasts one system call. A
// program that hits it every time is not waited for without end: after the
// last round its file keeps the name, and the new content waits beside it,
// as when its file is still being written after the wait.
constexpr int kMostRounds = 16;

}  // namespace

bool HeldFile::Take(const char* name) {
    Release();
    if (lstrlenA(name) >= static_cast<int>(sizeof(name_))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    lstrcpynA(name_, name, sizeof(name_));
    // Deleting is shared only because the hold must be able to move the
    // file itself (MoveTo); writing is not.
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!RetryWhileHeld([&] {
            handle =
                UsedFileCalls().createFile(name_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        })) {
        return false;
    }
    handle_ = handle;
    return true;
}

void HeldFile::Release() {
    if (Held()) {
        UsedFileCalls().closeHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

bool HeldFile::MoveTo(const char* to) {
    if (!Held()) {
        return false;
    }
    char full[MAX_PATH];
    WCHAR wide[MAX_PATH];
    const DWORD length = GetFullPathNameA(to, MAX_PATH, full, nullptr);
    const int count = length > 0 && length < MAX_PATH
                          ? MultiByteToWideChar(CP_ACP, 0, full, -1, wide, MAX_PATH)
                          : 0;
    if (count <= 0) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    const size_t size = sizeof(FILE_RENAME_INFO) + static_cast<size_t>(count) * sizeof(WCHAR);
    std::unique_ptr<char[]> block(new (std::nothrow) char[size]);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    memset(block.get(), 0, size);
    FILE_RENAME_INFO* rename = reinterpret_cast<FILE_RENAME_INFO*>(block.get());
    rename->ReplaceIfExists = TRUE;
    rename->FileNameLength = static_cast<DWORD>(count - 1) * sizeof(WCHAR);
    memcpy(rename->FileName, wide, static_cast<size_t>(count) * sizeof(WCHAR));
    // A second handle of the same file with the right to move it; it can be
    // had only while every other handle lets the file be deleted, which the
    // hold does and a reader of the C runtime does not.
    const bool moved = RetryWhileHeld([&] {
        HANDLE mover = UsedFileCalls().reOpenFile(handle_, DELETE | SYNCHRONIZE,
                                                  FILE_SHARE_READ | FILE_SHARE_DELETE, 0);
        if (mover == INVALID_HANDLE_VALUE) {
            return false;
        }
        const BOOL renamed = UsedFileCalls().setFileInformationByHandle(
            mover, FileRenameInfo, rename, static_cast<DWORD>(size));
        const DWORD error = GetLastError();
        UsedFileCalls().closeHandle(mover);
        SetLastError(error);
        return renamed != FALSE;
    });
    if (moved) {
        lstrcpynA(name_, to, sizeof(name_));
    }
    return moved;
}

bool ReplaceHeldFile(HeldFile& held, const char* source) {
    if (!held.Held()) {
        return false;
    }
    // A read-only file is one its owner wants left as it is. Moving it aside
    // would take the attribute with it and leave a copy that cannot be
    // deleted: it is refused, as a move over it always was.
    const DWORD attributes = GetFileAttributesA(held.Name());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        held.Release();
        SetLastError(ERROR_ACCESS_DENIED);
        return false;
    }
    char target[MAX_PATH];
    char copy[MAX_PATH + sizeof(kReplacementSuffix)];
    char movedAway[MAX_PATH + sizeof(kReplacedSuffix)];
    char unplaced[MAX_PATH + sizeof(kUnplacedSuffix)];
    lstrcpynA(target, held.Name(), sizeof(target));
    snprintf(copy, sizeof(copy), "%s%s", target, kReplacementSuffix);
    snprintf(movedAway, sizeof(movedAway), "%s%s", target, kReplacedSuffix);
    snprintf(unplaced, sizeof(unplaced), "%s%s", target, kUnplacedSuffix);

    // What an earlier replacement could not put in place is older than
    // anything in the target now: it goes first.
    bool unplacedIncluded = PathExists(unplaced);
    const char* sources[] = {unplacedIncluded ? unplaced : source, source};
    size_t count = unplacedIncluded ? 2 : 1;
    bool append = false;  // the sources go after what the copy holds already
    for (int round = 0; round < kMostRounds; ++round) {
        if (!WriteFlushedCopy(copy, sources, count, append) || !held.MoveTo(movedAway)) {
            held.Release();
            UsedFileCalls().deleteFile(copy);
            return false;
        }
        // From the reading until here nobody could write the file; from
        // here its name is free, and the copy takes it at once (or as soon
        // as a scanner that opened the new copy lets go of it). Into the
        // free name only: a file another program created there in between
        // must stay.
        const bool installed = MoveWaitingOutShortHolds(copy, target, MOVEFILE_WRITE_THROUGH);
        const DWORD error = GetLastError();
        held.Release();
        if (installed) {
            UsedFileCalls().deleteFile(movedAway);
            if (unplacedIncluded) {
                UsedFileCalls().deleteFile(unplaced);
            }
            return true;
        }
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) {
            // Back where it was. Should even that fail, the copy stays: the
            // next start puts it in the target's place.
            if (MoveWaitingOutShortHolds(movedAway, target, MOVEFILE_WRITE_THROUGH)) {
                UsedFileCalls().deleteFile(copy);
            }
            return false;
        }
        // Another program made a new file of the target's name between the
        // two moves (a script appending creates what is missing; an editor
        // saves): what it wrote goes after the new content, and that
        // replaces it. The new content, whole and flushed, first takes the
        // name that the next replacement puts first, so that no copy being
        // written (which a kill or a full disk may leave torn) is ever its
        // only home; what was moved away is in it.
        const bool setAside = MoveWaitingOutShortHolds(
            copy, unplaced, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
        if (setAside) {
            unplacedIncluded = true;
            UsedFileCalls().deleteFile(movedAway);
        }
        if (round + 1 == kMostRounds || !held.Take(target)) {
            // Still being written after the wait, or made anew every round:
            // the new content waits beside it for the next replacement.
            if (!setAside) {
                UsedFileCalls().deleteFile(movedAway);
            }
            return false;
        }
        if (setAside) {
            sources[0] = unplaced;
            sources[1] = target;
            count = 2;
            append = false;
        } else {
            // The copy could not be set aside: it grows in place instead.
            sources[0] = target;
            count = 1;
            append = true;
        }
    }
    return false;  // not reached: the last round ends above
}

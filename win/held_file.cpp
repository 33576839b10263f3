#include "win/held_file.h"

#include <cstdio>
#include <memory>

#include "win/file_calls.h"

namespace {

constexpr DWORD kChunk = 64 * 1024;

// Rounds of the replacement: the first, and the ones that fold in what
// another program wrote in the moment before a move. Each moment lasts a
// few system calls; a writer that hits it again and again is not waited for
// without end.
constexpr int kMostRounds = 4;

bool Move(const char* from, const char* to, DWORD flags) {
    return RetryWhileHeld([&] { return UsedFileCalls().moveFileEx(from, to, flags) != FALSE; });
}

// What the file moved away holds against what was read from it.
enum class Relation {
    Same,
    Extended,  // the same bytes and more after them
    Other,
};

Relation Compare(const char* movedAway, const ContentStamp& expected) {
    ContentStamp prefix;
    ContentStamp whole;
    if (!StampFile(movedAway, expected.size, &prefix, &whole)) {
        return Relation::Other;
    }
    if (whole == expected) {
        return Relation::Same;
    }
    return whole.size > expected.size && prefix == expected ? Relation::Extended : Relation::Other;
}

}  // namespace

bool HeldFile::Take(const char* name) {
    Release();
    if (lstrlenA(name) >= static_cast<int>(sizeof(name_))) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    lstrcpynA(name_, name, sizeof(name_));
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (!RetryWhileHeld([&] {
            handle = UsedFileCalls().createFile(name_, GENERIC_READ, FILE_SHARE_READ, nullptr,
                                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
            return handle != INVALID_HANDLE_VALUE;
        })) {
        return false;
    }
    handle_ = handle;
    // The stamp is read through the hold itself: these are the bytes every
    // reader sees until the hold ends.
    stamp_ = ContentStamp{};
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kChunk]);
    for (;;) {
        DWORD got = 0;
        if (!buffer || !UsedFileCalls().readFile(handle_, buffer.get(), kChunk, &got, nullptr)) {
            const DWORD error = buffer ? GetLastError() : ERROR_NOT_ENOUGH_MEMORY;
            Release();
            SetLastError(error);
            return false;
        }
        if (got == 0) {
            return true;
        }
        stamp_.Add(buffer.get(), got);
    }
}

void HeldFile::Release() {
    if (Held()) {
        UsedFileCalls().closeHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
}

bool ReplaceHeldFile(HeldFile& held, const char* source) {
    if (!held.Held()) {
        return false;
    }
    char target[MAX_PATH];
    char copy[MAX_PATH + sizeof(kReplacementSuffix)];
    char movedAway[MAX_PATH + sizeof(kReplacedSuffix)];
    lstrcpynA(target, held.Name(), sizeof(target));
    snprintf(copy, sizeof(copy), "%s%s", target, kReplacementSuffix);
    snprintf(movedAway, sizeof(movedAway), "%s%s", target, kReplacedSuffix);

    ContentStamp expected = held.Stamp();  // what the target holds while held
    FilePiece pieces[3] = {{source, 0, kToTheEnd}};
    size_t count = 1;
    bool append = false;   // the pieces go after what the copy holds already
    ContentStamp written;  // what the copy holds
    bool replaced = false;
    for (int round = 0; round < kMostRounds; ++round) {
        if (!append) {
            written = ContentStamp{};
        }
        if (!WriteFlushedPieces(copy, pieces, count, append, &written)) {
            held.Release();
            UsedFileCalls().deleteFile(copy);
            return replaced;
        }
        held.Release();
        // Whatever has the target's name now goes aside whole, the writes of
        // another program in the last moment included. While anyone has the
        // file open this fails; the retries wait for that to end.
        if (!Move(target, movedAway, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            UsedFileCalls().deleteFile(copy);
            return replaced;
        }
        // Into the free name only: a file another program created there
        // since the move away must stay.
        const bool installed = Move(copy, target, MOVEFILE_WRITE_THROUGH);
        const DWORD error = GetLastError();
        const bool created =
            !installed && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
        if (!installed && !created) {
            Move(movedAway, target, MOVEFILE_WRITE_THROUGH);
            UsedFileCalls().deleteFile(copy);
            return replaced;
        }
        replaced = replaced || installed;
        const Relation relation = Compare(movedAway, expected);
        if (installed && relation == Relation::Same) {
            UsedFileCalls().deleteFile(movedAway);
            return true;
        }
        // Another program wrote in the moment before the move away, or
        // created the file between the two moves. The next round writes
        // what the file must hold for nothing to be lost, from the file as
        // it is now, held again.
        if (round + 1 == kMostRounds || !held.Take(target)) {
            break;
        }
        const ContentStamp now = held.Stamp();
        const uint64_t more = expected.size;  // where another program's additions begin
        count = 0;
        if (created) {
            // The target holds only what that program wrote; the copy still
            // holds what was to be put in place.
            append = relation != Relation::Other;
            if (relation == Relation::Other) {
                pieces[count++] = {movedAway, 0, kToTheEnd};
            } else if (relation == Relation::Extended) {
                pieces[count++] = {movedAway, more, kToTheEnd};
            }
            pieces[count++] = {target, 0, kToTheEnd};
        } else {
            // The new content is in place, perhaps with more after it by now.
            ContentStamp ours;
            ContentStamp all;
            const bool oursFirst = StampFile(target, written.size, &ours, &all) && ours == written;
            append = false;
            if (relation == Relation::Extended && oursFirst) {
                pieces[count++] = {target, 0, written.size};
                pieces[count++] = {movedAway, more, kToTheEnd};
                pieces[count++] = {target, written.size, kToTheEnd};
            } else {
                // An editor's version, or ours already replaced again: the
                // file moved away goes first, whole, then whatever came
                // after ours (all of the target when ours is gone).
                pieces[count++] = {movedAway, 0, kToTheEnd};
                pieces[count++] = {target, oursFirst ? written.size : 0, kToTheEnd};
            }
        }
        expected = now;
    }
    // Writers in every moment: the file moved away last stays beside the
    // target with what it holds.
    held.Release();
    return replaced;
}

#pragma once

// The DataFile held against other writers while it is read and replaced,
// and a replacement that loses nothing another program wrote meanwhile.

#include <windows.h>

#include "win/file_replace.h"

// A file held open from before it is read until it is moved away: opened
// for reading and shared for reading and deleting only. Other programs still
// read it (the C runtime opens files shared for reading and writing), but
// none can open it for writing (ERROR_SHARING_VIOLATION) or move another
// file over it (ERROR_ACCESS_DENIED); they may try again a moment later. A
// writer that has the file open already keeps the hold from being taken.
// Deleting it is let through, as the hold must be able to move the file
// itself: Windows then removes it once the hold ends (and the replacement
// fails).
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Holds `name`, waiting out a short hold of another program
    // (win/file_calls.h). False when it is missing, is no file, or another
    // program keeps writing it; GetLastError tells.
    bool Take(const char* name);
    void Release();
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    const char* Name() const { return name_; }

    // Renames the held file to `to`, replacing a file of that name, through
    // the hold itself: no other program can write it before it has gone.
    // Readers that have it open keep it from moving; they are waited for.
    // The file stays held under its new name.
    bool MoveTo(const char* to);

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    char name_[MAX_PATH] = {};
};

// Gives the held file the content of `source` in one step, as
// ReplaceWithCopyOf does, and loses nothing another program writes.
//
// A flushed copy of `source` is written beside the file ("<target>.new").
// Windows moves no file over an open one, the hold's own included, so the
// held file is first moved away ("<target>.replaced") through the hold:
// from before the reading until then no other program could write it. The
// copy then takes the free name at once, never over a file that another
// program created there in between. The file moved away is then deleted.
//
// When another program did make a new file there, the new content is set
// aside whole ("<target>.unplaced", which every replacement puts first) and
// that file is held and goes after it, in one more round of the same kind
// (a few at most). Should the program keep its file open past the wait, or
// make a new one every round, the new content stays set aside for the next
// replacement. So the only copy of anything is never one being written: a
// kill or a full disk in a later round loses nothing. A kill between the two
// moves leaves no file of the target's name, the copy and the file moved
// away: PutBackLeftoverCopy (at start-up) moves the copy in. False when the
// target kept what it held; the hold is released either way.
bool ReplaceHeldFile(HeldFile& held, const char* source);

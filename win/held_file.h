#pragma once

// The DataFile held against other writers while it is read and replaced,
// and a replacement that loses nothing another program wrote meanwhile.

#include <windows.h>

#include "win/file_replace.h"

// A file held open from before it is read until it is replaced: opened for
// reading and shared for reading only. Other programs still read it (the C
// runtime opens files shared for reading and writing), but none can open it
// for writing, delete it or rename it: they get ERROR_SHARING_VIOLATION, and
// a move of another file over it ERROR_ACCESS_DENIED, and may try again. A
// writer that has the file open already keeps the hold from being taken.
class HeldFile {
public:
    HeldFile() = default;
    ~HeldFile() { Release(); }
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;

    // Holds `name`, waiting out a short hold of another program
    // (win/file_calls.h), and stamps its bytes as they are now. False when
    // it is missing, is no file, or another program keeps writing it;
    // GetLastError tells.
    bool Take(const char* name);
    void Release();
    bool Held() const { return handle_ != INVALID_HANDLE_VALUE; }
    const char* Name() const { return name_; }
    // The bytes the file held while it was held.
    const ContentStamp& Stamp() const { return stamp_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    char name_[MAX_PATH] = {};
    ContentStamp stamp_;
};

// Gives the held file the content of `source` in one step, as
// ReplaceWithCopyOf does, and keeps what any other program wrote to it
// meanwhile.
//
// Windows moves no file over an open one, the hold's own included, so the
// hold ends just before the move: in that moment another program may write.
// So the file is not moved over but first moved away, to
// "<target>.replaced", and the flushed copy ("<target>.new") then moved into
// the free name, never over a file another program created there in
// between. The file moved away is then compared with the stamp: when it
// holds more (another program appended), that goes after the new content;
// when it holds something else (an editor saved it), the editor's version
// goes back in place, with anything added to the new content since; a file
// created in between goes after whichever of them. Each of these is a
// replacement of its own, held and checked the same way, a few at most.
//
// A kill between the two moves leaves no file of the target's name, the old
// one and the copy beside it: PutBackLeftoverCopy (at start-up) moves the
// old one back. False when the target kept what it held (the copy then
// gone, the hold released); the hold is released either way.
bool ReplaceHeldFile(HeldFile& held, const char* source);

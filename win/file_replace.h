#pragma once

// Replacing a file so that a kill, a crash or a power cut at any moment
// leaves either the old file or the whole new one, never a torn or empty one;
// and the small tools the guarded replacement of the DataFile
// (win/held_file.h) is made of.

#include <cstddef>

// What the copy beside a target is called while it is being written:
// "<target>.new", e.g. "Velloran_DEVORA.dta.txt.new". A kill may leave one
// behind; the next replacement of the same target overwrites it, and the
// next start puts it back when the target itself is missing
// (PutBackLeftoverCopy).
constexpr char kReplacementSuffix[] = ".new";

// What the DataFile's guarded replacement (win/held_file.h) calls the file
// it moved out of the DataFile's place, until the new one has taken it:
// "<target>.replaced"; and the new content it could not put in place
// because another program made a new file there and kept it:
// "<target>.unplaced", which the next replacement puts first.
constexpr char kReplacedSuffix[] = ".replaced";
constexpr char kUnplacedSuffix[] = ".unplaced";

// Gives `target` the content of `source`: the bytes are copied to a new file
// beside the target, flushed to the disk (FlushFileBuffers), and moved over
// the target in one step (MoveFileExA, replacing it, write-through). Each
// step waits out a short hold of another program (win/file_calls.h); a
// target held open for longer cannot be replaced: that fails like any other
// step. False on failure; the target is then as it was and the new file
// gone. `source` is never changed.
bool ReplaceWithCopyOf(const char* source, const char* target);

// Two generations of copies of `source`: `older` gets the content of
// `newer`, then `newer` the content of `source`, each by ReplaceWithCopyOf.
// The second step runs only when the first succeeded or there was no
// `newer` yet, so a failed step never pushes a generation out: every
// content that was there before is still in one of the files. True when
// `newer` now holds `source`.
bool RotateCopies(const char* source, const char* newer, const char* older);

// The start-up half of a replacement that a kill or a power cut cut short
// (on FAT32 and exFAT the move over a file is not journaled: the old file
// may be gone before the new one has its name). When `target` is missing
// and a copy beside it is there, the copy gets the target's name: a copy is
// flushed before anything is moved, so it is whole. A file the DataFile's
// replacement moved aside ("<target>.replaced", win/held_file.h) holds
// nothing the copy lacks, and goes. Without a copy, new content that could
// not be put in place ("<target>.unplaced") takes the name. True when a file
// was put back.
bool PutBackLeftoverCopy(const char* target);

// How two files compare byte for byte.
enum class FileComparison {
    Same,
    Different,        // also when `other` is missing or cannot be read
    FirstUnreadable,  // `first` is missing or cannot be read
};

FileComparison CompareFiles(const char* first, const char* other);

// Writes the files `sources`, whole, one after the other, to `copy`
// (created, or added to its end when `append`), flushes it to the disk and
// closes it. False on failure, `copy` then possibly half written.
bool WriteFlushedCopy(const char* copy, const char* const* sources, size_t count, bool append);

// MoveFileExA with `flags`, tried again while another program holds either
// file for the moment (win/file_calls.h). GetLastError tells why it failed.
bool MoveWaitingOutShortHolds(const char* from, const char* to, unsigned long flags);

// Whether the file or folder `name` is there.
bool PathExists(const char* name);

#pragma once

// Replacing a file so that a kill, a crash or a power cut at any moment
// leaves either the old file or the whole new one, never a torn or empty one.

#include <cstddef>

// What the copy beside a target is called while it is being written:
// "<target>.new", e.g. "Velloran_DEVORA.dta.txt.new". A kill may leave one
// behind; the next replacement of the same target overwrites it.
constexpr char kReplacementSuffix[] = ".new";

// Gives `target` the content of `source`: the bytes are copied to a new file
// beside the target, flushed to the disk (FlushFileBuffers), and moved over
// the target in one step (MoveFileExA, replacing it, write-through). A target
// held open by another program cannot be replaced: that fails like any other
// step. False on failure; the target is then as it was and the new file
// gone. `source` is never changed.
bool ReplaceWithCopyOf(const char* source, const char* target);

// How two files compare byte for byte.
enum class FileComparison {
    Same,
    Different,        // also when `other` is missing or cannot be read
    FirstUnreadable,  // `first` is missing or cannot be read
};

FileComparison CompareFiles(const char* first, const char* other);

#pragma once

// The part of AppendRule that needs no window: it writes the Rule and tells
// what happened, the caller shows the message.
enum class AppendResult {
    NothingToWrite,  // a text was empty after trimming
    Written,
    OpenFailed,
    WriteFailed,  // the file is back at its length before the append
    // The file holds text behind a Ctrl-Z: a Rule appended after it would be
    // hidden from every reader, so none is written.
    HiddenByEndOfFileMark,
};

// Trims both texts in place and appends them as one Rule to `fileName`
// (created when missing). A Rule is written completely or not at all: a
// half-written one would pair every later line wrongly. While another
// program has the file open so that it cannot be written (a Compress &
// Repair of another copy, a virus scanner), it tries again for about a
// second (base/short_hold.h) before it reports OpenFailed.
AppendResult AppendRuleToFile(const char* fileName, char* path, char* className);

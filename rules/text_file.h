#pragma once

#include <cstdint>
#include <string>

// File operations below the DataFile reading convention. OpenTextFile itself
// is declared in data_file.h. What differs by platform is in text_file_win.cpp
// (the Windows C runtime) and text_file_posix.cpp (the native build, which
// emulates the runtime's text mode); text_file.cpp holds the rest.

constexpr int kEndOfFileMark = 0x1A;  // Ctrl-Z: text mode stops reading here

// Size in bytes; -1 when the file cannot be examined.
int64_t FileSizeOf(const char* name);

// Cuts the file back to `length` bytes. False when that fails.
bool TruncateFileTo(const char* name, int64_t length);

// The file's last byte, or -1 when it is empty or cannot be read.
int LastByteOf(const char* name);

// Cuts one Ctrl-Z off the end of the file, as the Windows C runtime does for
// a file opened with "a+" in text mode, so that appended lines are not hidden
// behind the mark. Not every runtime does (Wine's does not); OpenTextFile
// calls this before an append on all of them, so the file is the same.
void DropTrailingEndOfFileMark(const char* name);

// What a look at a file's raw bytes tells about reading it as text.
struct TextScan {
    bool readable = false;   // the file could be opened and read to its end
    int64_t size = -1;       // bytes on disk
    int64_t firstMark = -1;  // offset of the first Ctrl-Z, -1 without one
    // Anything but blanks, tabs, line ends and further marks after the first
    // Ctrl-Z: text that text mode never hands to a reader.
    bool textAfterMark = false;
    // Before the first mark: a NUL byte (a file saved as UTF-16 has one in
    // every other byte), and a carriage return that no line feed follows.
    bool nulByte = false;
    bool loneCarriageReturn = false;
    // The file begins with a UTF-8 byte-order mark, which readers pass over.
    bool byteOrderMark = false;
    // -1 when nothing comes before it (a byte-order mark does not count).
    int lastByteBeforeMark = -1;
    // The file could not be opened because another program has it open for
    // the moment (ShortHoldRefusedOpen).
    bool held = false;
};

TextScan ScanTextFile(const char* name);

enum class AppendOutcome {
    Appended,
    OpenFailed,
    Held,  // another program has the file open for the moment: try again
    WriteFailed,
};

// Appends `bytes` (binary, no translation) to the end of `name`, created when
// missing, with one write, and flushes them to the disk before returning.
// When the write or the flush fails the file is cut back to its length before.
AppendOutcome AppendBytesDurably(const char* name, const std::string& bytes);

// Whether the open that just failed was refused because another program has
// the file open (on Windows a sharing or lock violation, or access denied,
// which is also what a move over an open file answers). Never natively,
// where files are not opened exclusively.
bool ShortHoldRefusedOpen();

// Blocks for the wait between two tries of an open that another program
// refused for the moment (base/short_hold.h).
void WaitForShortHold();

#pragma once

#include <cstdint>

// File operations below the DataFile reading convention. OpenTextFile itself
// is declared in data_file.h.

constexpr int kEndOfFileMark = 0x1A;  // Ctrl-Z: text mode stops reading here

// Size in bytes; -1 when the file cannot be examined.
int64_t FileSizeOf(const char* name);

// Cuts the file back to `length` bytes. False when that fails.
bool TruncateFileTo(const char* name, int64_t length);

// The file's last byte, or -1 when it is empty or cannot be read.
int LastByteOf(const char* name);

// True when the file holds anything but blanks, tabs, line ends and further
// marks after its first Ctrl-Z: text that text mode never hands to a reader.
bool HasTextAfterEndOfFileMark(const char* name);

#include "rules/text_file.h"

#include <cstdio>

#include <chrono>
#include <thread>

#include "base/short_hold.h"
#include "rules/data_file.h"

// What every platform shares; text_file_win.cpp and text_file_posix.cpp hold
// the rest.

int LastByteOf(const char* name) {
    FILE* file = fopen(name, "rb");
    if (!file) {
        return -1;
    }
    int last = -1;
    if (fseek(file, -1, SEEK_END) == 0) {
        last = fgetc(file);
    }
    fclose(file);
    return last == EOF ? -1 : last;
}

TextScan ScanTextFile(const char* name) {
    TextScan scan;
    FILE* file = fopen(name, "rb");
    if (!file) {
        scan.held = ShortHoldRefusedOpen();
        return scan;
    }
    int64_t offset = 0;
    int previous = -1;      // the byte before, while no mark has been seen
    int64_t markBytes = 0;  // of a byte-order mark at the very start
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        for (size_t i = 0; i < got; ++i, ++offset) {
            const int c = static_cast<unsigned char>(buffer[i]);
            if (offset == markBytes && markBytes < static_cast<int64_t>(kByteOrderMarkLength) &&
                c == static_cast<unsigned char>(kByteOrderMark[markBytes]) &&
                ++markBytes == static_cast<int64_t>(kByteOrderMarkLength)) {
                // The byte-order mark is no text: the first line follows it.
                scan.byteOrderMark = true;
                previous = -1;
                continue;
            }
            if (scan.firstMark >= 0) {
                if (c != kEndOfFileMark && c != ' ' && c != '\t' && c != '\r' && c != '\n') {
                    scan.textAfterMark = true;
                }
                continue;
            }
            if (previous == '\r' && c != '\n') {
                scan.loneCarriageReturn = true;
            }
            if (c == kEndOfFileMark) {
                scan.firstMark = offset;
                scan.lastByteBeforeMark = previous;
                continue;
            }
            scan.nulByte = scan.nulByte || c == '\0';
            previous = c;
        }
    }
    scan.readable = !ferror(file);
    fclose(file);
    if (scan.firstMark < 0) {
        // A carriage return as the very last byte ends no line either.
        scan.loneCarriageReturn = scan.loneCarriageReturn || previous == '\r';
        scan.lastByteBeforeMark = previous;
    }
    scan.size = offset;
    return scan;
}

void WaitForShortHold() {
    std::this_thread::sleep_for(std::chrono::milliseconds(kShortHoldWaitMilliseconds));
}

void DropTrailingEndOfFileMark(const char* name) {
    int64_t size = FileSizeOf(name);
    if (size > 0 && LastByteOf(name) == kEndOfFileMark) {
        TruncateFileTo(name, size - 1);
    }
}

#include "rules/text_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "rules/data_file.h"

// The file operations on the Windows C runtime, whose text mode is the one
// the DataFile has always been read and written in.

int64_t FileSizeOf(const char* name) {
    struct _stati64 info;
    if (_stati64(name, &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool TruncateFileTo(const char* name, int64_t length) {
    int fd = _open(name, _O_WRONLY | _O_BINARY);
    if (fd < 0) {
        return false;
    }
    bool cut = _chsize_s(fd, length) == 0;
    return _close(fd) == 0 && cut;
}

AppendOutcome AppendBytesDurably(const char* name, const std::string& bytes) {
    // Binary mode: the runtime hands the bytes to one WriteFile as they are
    // (text mode would translate them in pieces, one WriteFile each).
    int fd = _open(name, _O_WRONLY | _O_CREAT | _O_APPEND | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        return ShortHoldRefusedOpen() ? AppendOutcome::Held : AppendOutcome::OpenFailed;
    }
    const int64_t lengthBefore = _lseeki64(fd, 0, SEEK_END);
    const bool written = lengthBefore >= 0 &&
                         _write(fd, bytes.data(), static_cast<unsigned>(bytes.size())) ==
                             static_cast<int>(bytes.size()) &&
                         _commit(fd) == 0;  // FlushFileBuffers
    if (!written && lengthBefore >= 0) {
        _chsize_s(fd, lengthBefore);
    }
    return _close(fd) == 0 && written ? AppendOutcome::Appended : AppendOutcome::WriteFailed;
}

bool ShortHoldRefusedOpen() {
    // The C runtime keeps the system's error of its failed open.
    constexpr unsigned long kSharingViolation = 32;
    constexpr unsigned long kLockViolation = 33;
    constexpr unsigned long kAccessDenied = 5;
    const unsigned long error = _doserrno;
    return error == kSharingViolation || error == kLockViolation || error == kAccessDenied;
}

FILE* OpenTextFile(const char* name, const char* mode) {
    if (mode[0] == 'a') {
        DropTrailingEndOfFileMark(name);
    }
    return fopen(name, mode);
}

#include "rules/text_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "rules/data_file.h"

// The file operations of the native build (sanitizers, fuzzers), with the
// Windows C runtime's text mode emulated, so that the engine reads and writes
// the same bytes as on Windows.

int64_t FileSizeOf(const char* name) {
    struct stat info;
    if (stat(name, &info) != 0) {
        return -1;
    }
    return static_cast<int64_t>(info.st_size);
}

bool TruncateFileTo(const char* name, int64_t length) {
    return truncate(name, static_cast<off_t>(length)) == 0;
}

AppendOutcome AppendBytesDurably(const char* name, const std::string& bytes) {
    int fd = open(name, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        return AppendOutcome::OpenFailed;
    }
    struct stat info;
    const bool sized = fstat(fd, &info) == 0;
    ssize_t put;
    do {
        put = write(fd, bytes.data(), bytes.size());
    } while (put < 0 && errno == EINTR);
    const bool written = sized && put == static_cast<ssize_t>(bytes.size()) && fsync(fd) == 0;
    if (!written && sized) {
        // A short write left part of the bytes behind: they must not stay.
        if (ftruncate(fd, info.st_size) != 0) {
            // Nothing more to try; the caller reports the failed write.
        }
    }
    return close(fd) == 0 && written ? AppendOutcome::Appended : AppendOutcome::WriteFailed;
}

bool ShortHoldRefusedOpen() {
    return false;  // files are not opened exclusively here
}

// The C library here has no text mode, so a cookie stream provides the one of
// the Windows C runtime: every line feed is written as CR LF; on reading, CR LF
// becomes LF, a lone CR stays, and Ctrl-Z ends the file for good (what follows
// it is never read, as on Windows).
namespace {

struct TextStream {
    int fd;
    bool ended;  // Ctrl-Z seen
    size_t position;
    size_t length;
    unsigned char buffer[4096];
};

// Refills the raw buffer; false at the end of the file or on an error (then
// errno is set and -1 is what the caller reports).
ssize_t Refill(TextStream* stream) {
    ssize_t got;
    do {
        got = read(stream->fd, stream->buffer, sizeof(stream->buffer));
    } while (got < 0 && errno == EINTR);
    stream->position = 0;
    stream->length = got > 0 ? static_cast<size_t>(got) : 0;
    return got;
}

ssize_t ReadText(void* cookie, char* out, size_t size) {
    TextStream* stream = static_cast<TextStream*>(cookie);
    size_t produced = 0;
    while (produced < size && !stream->ended) {
        if (stream->position == stream->length) {
            if (produced > 0) {
                break;  // hand over what we have rather than block on more
            }
            ssize_t got = Refill(stream);
            if (got <= 0) {
                return got;
            }
        }
        unsigned char c = stream->buffer[stream->position++];
        if (c == kEndOfFileMark) {
            stream->ended = true;
            break;
        }
        if (c == '\r') {
            if (stream->position == stream->length) {
                ssize_t got = Refill(stream);
                if (got < 0) {
                    return -1;
                }
            }
            if (stream->position < stream->length && stream->buffer[stream->position] == '\n') {
                ++stream->position;
                c = '\n';
            }
        }
        out[produced++] = static_cast<char>(c);
    }
    return static_cast<ssize_t>(produced);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t put = write(fd, data, size);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

ssize_t WriteText(void* cookie, const char* data, size_t size) {
    TextStream* stream = static_cast<TextStream*>(cookie);
    char translated[8192];
    size_t used = 0;
    for (size_t i = 0; i < size; ++i) {
        if (used + 2 > sizeof(translated)) {
            if (!WriteAll(stream->fd, translated, used)) {
                return -1;
            }
            used = 0;
        }
        if (data[i] == '\n') {
            translated[used++] = '\r';
        }
        translated[used++] = data[i];
    }
    if (!WriteAll(stream->fd, translated, used)) {
        return -1;
    }
    return static_cast<ssize_t>(size);
}

int SeekText(void* cookie, off64_t* offset, int whence) {
    TextStream* stream = static_cast<TextStream*>(cookie);
    off64_t reached = lseek64(stream->fd, *offset, whence);
    if (reached < 0) {
        return -1;
    }
    stream->ended = false;
    stream->position = stream->length = 0;
    *offset = reached;
    return 0;
}

int CloseText(void* cookie) {
    TextStream* stream = static_cast<TextStream*>(cookie);
    int result = close(stream->fd);
    free(stream);
    return result;
}

}  // namespace

FILE* OpenTextFile(const char* name, const char* mode) {
    int flags;
    const char* streamMode;
    bool update = strchr(mode, '+') != nullptr;
    switch (mode[0]) {
        case 'r':
            flags = update ? O_RDWR : O_RDONLY;
            streamMode = update ? "r+" : "r";
            break;
        case 'w':
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            streamMode = update ? "w+" : "w";
            break;
        case 'a':
            DropTrailingEndOfFileMark(name);
            flags = (update ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            streamMode = update ? "a+" : "a";
            break;
        default:
            errno = EINVAL;
            return nullptr;
    }
    int fd = open(name, flags | O_CLOEXEC, 0666);
    if (fd < 0) {
        return nullptr;
    }
    // From malloc, like the C library's own streams: short of memory the
    // open fails, as fopen's does, instead of throwing past the open file.
    TextStream* stream = static_cast<TextStream*>(calloc(1, sizeof(TextStream)));
    if (!stream) {
        close(fd);
        errno = ENOMEM;
        return nullptr;
    }
    stream->fd = fd;
    cookie_io_functions_t functions = {ReadText, WriteText, SeekText, CloseText};
    FILE* file = fopencookie(stream, streamMode, functions);
    if (!file) {
        close(fd);
        free(stream);
    }
    return file;
}

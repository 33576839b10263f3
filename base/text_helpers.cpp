/*
 * Small in-place edits on C strings: trimming, upper-casing ASCII letters, and splitting an
 * executable path into its file name and its folder.
 */
#include "base/text_helpers.h"

#include <cstring>

namespace {

bool IsTrimmed(char c) {
    return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

// The trailing run is cut first, so the leading scan sees the shorter length; "  ab \n" becomes
// "ab".
void TrimWhitespace(char* text) {
    size_t length = strlen(text);
    while (length > 0 && IsTrimmed(text[length - 1])) {
        text[--length] = '\0';
    }
    size_t start = 0;
    while (start < length && IsTrimmed(text[start])) {
        ++start;
    }
    if (start > 0) {
        // Moves the remainder and its terminator to the front.
        memmove(text, text + start, length - start + 1);
    }
}

void ToUpperInPlace(char* text) {
    for (; *text; ++text) {
        if (*text >= 'a' && *text <= 'z') {
            *text = static_cast<char>(*text - 'a' + 'A');
        }
    }
}

void FileNamePart(char* path) {
    const char* lastBackslash = strrchr(path, '\\');
    if (lastBackslash) {
        memmove(path, lastBackslash + 1, strlen(lastBackslash + 1) + 1);
    }
}

void FolderOfPath(const char* path, char* folder, int length) {
    memset(folder, 0, static_cast<size_t>(length));
    // Reads at most length-1 bytes, so the zero-filled folder keeps a terminator.
    size_t end = strnlen(path, static_cast<size_t>(length) - 1);
    // "C:\x\a.exe" stops at end 5 and gives "C:\x\"; end>1 keeps a leading backslash from being
    // taken as the cut.
    while (end > 1 && path[end - 1] != '\\') {
        --end;
    }
    memcpy(folder, path, end);
}

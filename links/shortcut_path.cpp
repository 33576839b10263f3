#include "links/shortcut_path.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

void AppendBackslash(char* path, size_t pathSize) {
    const size_t length = strlen(path);
    if (length == 0 || length + 1 >= pathSize) {
        return;
    }
    // Looked at as a character, not a byte: in a double-byte code page the
    // second byte of a character may be 0x5C ("\x95\x5C" in Japanese), and a
    // folder ending in one still needs its backslash.
    if (*CharPrevA(path, path + length) == '\\') {
        return;
    }
    path[length] = '\\';
    path[length + 1] = '\0';
}

void BuildShortcutPath(const char* folder, char* shortcutPath, size_t shortcutPathSize) {
    snprintf(shortcutPath, shortcutPathSize, "%.*s", static_cast<int>(kShortcutFolderCut), folder);
    AppendBackslash(shortcutPath, shortcutPathSize);
    const size_t used = strlen(shortcutPath);
    snprintf(shortcutPath + used, shortcutPathSize - used, "%s", kShortcutFileName);
}

void WorkingDirectoryOf(const char* executablePath, char* folder, size_t folderSize) {
    // Walked character by character from the second one: in a double-byte
    // code page the second byte of a character may be 0x5C, and it separates
    // nothing.
    size_t cut = 0;
    for (const char* at = CharNextA(executablePath); *at; at = CharNextA(at)) {
        if (*at == '\\') {
            cut = static_cast<size_t>(at - executablePath);
        }
    }
    if (cut == 2 && executablePath[1] == ':') {
        cut = 3;  // "C:\program.exe": the root itself
    }
    snprintf(folder, folderSize, "%.*s", static_cast<int>(cut), executablePath);
}

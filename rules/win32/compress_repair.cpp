/*
 * Fills the CompactionHost calls for the program's window: messages go to boxes owned by `owner`,
 * and one HeldFile carries the hold on the DataFile from HoldDataFile through ReplaceWith, which
 * swaps the held file for the source.
 */
#include "rules/win32/compress_repair.h"

#include <cstdio>
#include <cstring>

#include "win/file_replace.h"
#include "win/message_box.h"
#include "rules/data_file.h"

void Win32CompactionHost::ShowMessage(const char* text, MessageIcon icon) {
    // No other program waits on the DataFile while a box waits on the user.
    held_.Release();
    ::ShowMessage(owner_, text,
                  MB_OK | (icon == MessageIcon::Warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

bool Win32CompactionHost::HoldDataFile(const char* dataFile) {
    return held_.Take(dataFile);
}

void Win32CompactionHost::ReleaseDataFile() {
    held_.Release();
}

bool Win32CompactionHost::KeepCopy(const char* file, const char* copy) {
    char older[MAX_PATH];
    // A name that does not fit MAX_PATH with ".old" behind it keeps no copy and reports false.
    const int length = snprintf(older, sizeof(older), "%s.old", copy);
    return length > 0 && static_cast<size_t>(length) < sizeof(older) &&
           RotateCopies(file, copy, older);
}

bool Win32CompactionHost::ReplaceWith(const char* source, const char* target) {
    // A hold on another name, compared without case, is not reused: `target` is taken first, and a
    // refused take replaces nothing.
    if ((!held_.Held() || lstrcmpiA(held_.Name(), target) != 0) && !held_.Take(target)) {
        return false;
    }
    return ReplaceHeldFile(held_, source);
}

void CompressAndRepairDataFile(HWND owner, bool quiet) {
    Win32CompactionHost host(owner);
    CompactDataFile(host, CompactionFiles{kDataFileName, kDataSwapName}, quiet);
}

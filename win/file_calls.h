#pragma once

#include <windows.h>

#include "base/short_hold.h"

// The file system calls of the replacements (win/file_replace.cpp,
// win/held_file.cpp), in one table. The program never changes it; a test
// puts recording versions in their place to see the order of the calls (a
// copy is flushed before it is moved), or acts as another program at a
// chosen moment between two of them, where Wine leaves no other way in.
struct FileCalls {
    decltype(&::CreateFileA) createFile;
    decltype(&::ReadFile) readFile;
    decltype(&::WriteFile) writeFile;
    decltype(&::FlushFileBuffers) flushFileBuffers;
    decltype(&::CloseHandle) closeHandle;
    decltype(&::MoveFileExA) moveFileEx;
    decltype(&::DeleteFileA) deleteFile;
    decltype(&::ReOpenFile) reOpenFile;
    decltype(&::SetFileInformationByHandle) setFileInformationByHandle;
};

// The calls in use; the real ones unless a test swapped them.
FileCalls& UsedFileCalls();
// The real ones, for a test's versions to call through and to put back.
FileCalls RealFileCalls();

// A sharing violation, a lock violation or access denied: what Windows
// answers while another program has the file open in a way that excludes
// the call (a move over an open file is denied).
bool IsShortHoldError(DWORD error);

// Calls `attempt` until it succeeds, fails for another reason than a short
// hold, or has been tried kShortHoldTries times, sleeping between the tries.
// When it fails, GetLastError tells why its last try did.
template <typename Attempt>
bool RetryWhileHeld(Attempt attempt) {
    for (int tries = 1;; ++tries) {
        if (attempt()) {
            return true;
        }
        const DWORD error = GetLastError();
        if (!IsShortHoldError(error) || tries >= kShortHoldTries) {
            SetLastError(error);
            return false;
        }
        Sleep(kShortHoldWaitMilliseconds);
    }
}

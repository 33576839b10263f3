/*
 * Holds the single file-call table the replacements use, starting out as the real Windows
 * functions.
 */
#include "win/file_calls.h"

FileCalls RealFileCalls() {
    return FileCalls{::CreateFileA,      ::ReadFile,    ::WriteFile,
                     ::FlushFileBuffers, ::CloseHandle, ::MoveFileExA,
                     ::DeleteFileA,      ::ReOpenFile,  ::SetFileInformationByHandle};
}

FileCalls& UsedFileCalls() {
    // Built on the first call; a test swaps calls by writing through this reference, which every
    // later call sees.
    static FileCalls calls = RealFileCalls();
    return calls;
}

bool IsShortHoldError(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
           error == ERROR_ACCESS_DENIED;
}

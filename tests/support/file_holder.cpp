/*
 * Holds an open handle on a file, optionally closed by a background thread after a delay.
 */
#include "support/file_holder.h"

FileHolder::FileHolder(const std::string& name, DWORD access, DWORD share, DWORD releaseAfter)
    : handle_(CreateFileA(name.c_str(), access, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                          nullptr)),
      held_(handle_ != INVALID_HANDLE_VALUE) {
    // Only a held handle gets a releaser thread, which then owns the closing; the destructor
    // signals it, joins it, and closes handle_ itself only when no thread was started.
    if (held_ && releaseAfter != INFINITE) {
        release_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        releaser_ = std::thread([this, releaseAfter] {
            WaitForSingleObject(release_, releaseAfter);
            CloseHandle(handle_);
        });
    }
}

FileHolder::~FileHolder() {
    if (releaser_.joinable()) {
        SetEvent(release_);
        releaser_.join();
        CloseHandle(release_);
    } else if (held_) {
        CloseHandle(handle_);
    }
}

#include "app/single_instance.h"

#include <cstdint>
#include <vector>

#include "ui/main_dialog.h"
#include "win/scoped_handles.h"

namespace {

// How long a second start waits for the running copy's main window. That copy
// may be creating it (a Startup shortcut and a double-click at logon, when
// the machine is busy) or may still show its disclaimer, in which case there
// is nothing to show and the second start ends unseen.
constexpr DWORD kWaitForMainWindowMs = 10000;

// What the copy that holds a folder shares with later starts: its main
// window, as 32 bits, the form in which window handles pass between 32-bit
// and 64-bit programs (an x86 and an x64 copy may share a folder).
struct SharedWindow {
    volatile LONG window;
};

HANDLE gFolderMutex = nullptr;
HANDLE gWindowReady = nullptr;
HANDLE gWindowMapping = nullptr;
SharedWindow* gSharedWindow = nullptr;

// Text of a Win32 call that reports the length it needs when the buffer is
// too small.
template <typename Call>
std::wstring GrowingText(Call call) {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 4; ++attempt) {
        const DWORD length = call(buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return std::wstring();
        }
        if (length < buffer.size()) {
            return std::wstring(buffer.data(), length);
        }
        buffer.resize(length + 1);
    }
    return std::wstring();
}

// "\\?\C:\..." and "\\?\UNC\server\..." as the full paths of the fallback
// spell them, so that both ways give one identity.
std::wstring WithoutLongPathPrefix(const std::wstring& path) {
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0) {
        return L"\\\\" + path.substr(8);
    }
    if (path.compare(0, 4, L"\\\\?\\") == 0) {
        return path.substr(4);
    }
    return path;
}

std::wstring FinalPathOf(const std::wstring& folder) {
    const ScopedHandle handle(CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                                          nullptr));
    if (!handle.Valid()) {
        return std::wstring();
    }
    const std::wstring path = GrowingText([&](wchar_t* buffer, DWORD size) {
        return GetFinalPathNameByHandleW(handle.Get(), buffer, size,
                                         FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    });
    return WithoutLongPathPrefix(path);
}

std::wstring Upper(const std::wstring& text) {
    if (text.empty()) {
        return text;
    }
    // The invariant locale: the same name whatever the user's language.
    std::vector<wchar_t> upper(text.size() * 2 + 1);
    const int length =
        LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text.c_str(), static_cast<int>(text.size()),
                     upper.data(), static_cast<int>(upper.size()));
    return length > 0 ? std::wstring(upper.data(), static_cast<size_t>(length)) : text;
}

std::uint64_t Fnv1a64(const std::wstring& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (wchar_t unit : text) {
        // Byte by byte, low byte first: the same value in both builds.
        const std::uint16_t code = static_cast<std::uint16_t>(unit);
        hash = (hash ^ (code & 0xFF)) * 1099511628211ull;
        hash = (hash ^ (code >> 8)) * 1099511628211ull;
    }
    return hash;
}

// The running copy has published its window: bring it up as a left click on
// its tray icon would (which, while one of its dialogs is open, brings that
// dialog forward instead).
void ShowRunningCopy() {
    if (!gSharedWindow) {
        return;
    }
    HWND window = static_cast<HWND>(LongToHandle(gSharedWindow->window));
    DWORD processId = 0;
    if (!window || !GetWindowThreadProcessId(window, &processId)) {
        return;
    }
    // A program started by the user may take the foreground; the running
    // copy may not, unless this one hands the right on.
    AllowSetForegroundWindow(processId);
    PostMessageA(window, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP);
}

void TakeFolder() {
    // A window published by a copy that has ended since is no window.
    ResetEvent(gWindowReady);
    if (gSharedWindow) {
        InterlockedExchange(&gSharedWindow->window, 0);
    }
}

}  // namespace

std::wstring FolderInstanceName(const std::wstring& folder) {
    std::wstring key = Upper(folder);
    while (!key.empty() && (key.back() == L'\\' || key.back() == L'/')) {
        key.pop_back();
    }
    // Written out by hand: the same digits whichever C runtime formats.
    std::wstring name = L"Local\\Velloran_DEVORA-";
    const std::uint64_t hash = Fnv1a64(key);
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += L"0123456789ABCDEF"[(hash >> shift) & 0xF];
    }
    return name;
}

std::wstring CurrentFolderIdentity() {
    const std::wstring current =
        GrowingText([](wchar_t* buffer, DWORD size) { return GetCurrentDirectoryW(size, buffer); });
    const std::wstring finalPath = FinalPathOf(current);
    if (!finalPath.empty()) {
        return finalPath;
    }
    const std::wstring full = GrowingText([&](wchar_t* buffer, DWORD size) {
        return GetFullPathNameW(current.c_str(), size, buffer, nullptr);
    });
    const std::wstring longForm = GrowingText(
        [&](wchar_t* buffer, DWORD size) { return GetLongPathNameW(full.c_str(), buffer, size); });
    return !longForm.empty() ? longForm : !full.empty() ? full : current;
}

bool ClaimCurrentFolder() {
    const std::wstring name = FolderInstanceName(CurrentFolderIdentity());
    gFolderMutex = CreateMutexW(nullptr, FALSE, name.c_str());
    if (!gFolderMutex) {
        // Made by a copy of higher rank (run as administrator) in this
        // folder: it holds the folder, and its window is out of reach.
        // Any other failure leaves the program as it was without the claim.
        return GetLastError() != ERROR_ACCESS_DENIED;
    }
    gWindowReady = CreateEventW(nullptr, TRUE, FALSE, (name + L"-window-ready").c_str());
    gWindowMapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        sizeof(SharedWindow), (name + L"-window").c_str());
    if (gWindowMapping) {
        gSharedWindow = static_cast<SharedWindow*>(MapViewOfFile(
            gWindowMapping, FILE_MAP_READ | FILE_MAP_WRITE, 0, 0, sizeof(SharedWindow)));
    }

    // The copy that owns the mutex holds the folder until it ends; then the
    // mutex is abandoned and the next start takes it.
    const DWORD owned = WaitForSingleObject(gFolderMutex, 0);
    if (owned == WAIT_OBJECT_0 || owned == WAIT_ABANDONED) {
        TakeFolder();
        return true;
    }
    if (owned != WAIT_TIMEOUT) {
        return true;
    }
    // The mutex first: when the running copy ends while this one waits (its
    // disclaimer declined), this start is the one that runs.
    HANDLE waitFor[] = {gFolderMutex, gWindowReady};
    const DWORD count = gWindowReady ? 2 : 1;
    switch (WaitForMultipleObjects(count, waitFor, FALSE, kWaitForMainWindowMs)) {
        case WAIT_OBJECT_0:
        case WAIT_ABANDONED_0:
            TakeFolder();
            return true;
        case WAIT_OBJECT_0 + 1:
            ShowRunningCopy();
            return false;
        default:
            return false;
    }
}

void PublishMainWindow(HWND mainWindow) {
    if (!gSharedWindow || !gWindowReady) {
        return;
    }
    InterlockedExchange(&gSharedWindow->window, HandleToLong(mainWindow));
    SetEvent(gWindowReady);
}

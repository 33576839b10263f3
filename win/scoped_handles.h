#pragma once

#include <windows.h>

// Owners of Win32 handles, beside ComPtr (win/com_ptr.h): each closes what it
// holds on every way out of a scope. Close() closes it sooner and says whether
// the system closed it; a holder that holds nothing, or has closed, closes
// nothing again.
template <typename Traits>
class ScopedWin32Handle {
public:
    using Handle = typename Traits::Handle;

    ScopedWin32Handle() = default;
    explicit ScopedWin32Handle(Handle handle) : handle_(handle) {}
    ~ScopedWin32Handle() { Close(); }
    ScopedWin32Handle(const ScopedWin32Handle&) = delete;
    ScopedWin32Handle& operator=(const ScopedWin32Handle&) = delete;

    bool Valid() const { return Traits::Valid(handle_); }
    Handle Get() const { return handle_; }

    // For the out-parameter of the call that opens it (RegOpenKeyExA).
    Handle* Receive() {
        Close();
        return &handle_;
    }

    bool Close() {
        bool closed = true;
        if (Valid()) {
            closed = Traits::Close(handle_);
        }
        handle_ = Traits::kNone;
        return closed;
    }

private:
    Handle handle_ = Traits::kNone;
};

// Files and kernel objects. CreateFile fails with INVALID_HANDLE_VALUE, most
// other calls with null: neither is a handle.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static constexpr Handle kNone = nullptr;
    static bool Valid(Handle handle) { return handle != nullptr && handle != INVALID_HANDLE_VALUE; }
    static bool Close(Handle handle) { return CloseHandle(handle) != FALSE; }
};
using ScopedHandle = ScopedWin32Handle<KernelHandleTraits>;

// An opened registry key.
struct RegistryKeyTraits {
    using Handle = HKEY;
    static constexpr Handle kNone = nullptr;
    static bool Valid(Handle key) { return key != nullptr; }
    static bool Close(Handle key) { return RegCloseKey(key) == ERROR_SUCCESS; }
};
using ScopedRegKey = ScopedWin32Handle<RegistryKeyTraits>;

// A menu that no window owns (a loaded popup menu's resource).
struct MenuTraits {
    using Handle = HMENU;
    static constexpr Handle kNone = nullptr;
    static bool Valid(Handle menu) { return menu != nullptr; }
    static bool Close(Handle menu) { return DestroyMenu(menu) != FALSE; }
};
using ScopedMenu = ScopedWin32Handle<MenuTraits>;

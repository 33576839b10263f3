// The owners of Win32 handles: what they hold is closed on the way out of a
// scope, once, and Close() reports what the system said.
#include "win/scoped_handles.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "res/resource.h"
#include "support/scratch_folder.h"

namespace {

// GetHandleInformation fails on a handle that is no longer open in this process, which is what the
// tests check after a holder closed it.
bool KernelHandleOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != FALSE;
}

// A key counts as open while querying its subkey count succeeds.
bool KeyOpen(HKEY key) {
    DWORD subKeys = 0;
    return RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

constexpr char kTestsKey[] = "Software\\Velloran_DEVORA_tests";

// Each test works under its own key, named after the process id, so tests running in several
// processes at once do not share one; SetUp creates it and TearDown deletes it.
class ScopedHandlesTest : public ::testing::Test {
protected:
    void SetUp() override {
        snprintf(scratchKey_, sizeof(scratchKey_), "%s\\scoped_handles_%lu", kTestsKey,
                 GetCurrentProcessId());
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, scratchKey_, 0, nullptr, 0, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override {
        // The scratch key must go first: RegDeleteKeyA deletes no key that still has subkeys, so
        // the parent's deletion only succeeds after it.
        RegDeleteKeyA(HKEY_CURRENT_USER, scratchKey_);
        // The common parent goes once no test holds a key under it.
        RegDeleteKeyA(HKEY_CURRENT_USER, kTestsKey);
    }

    HANDLE NewEvent() { return CreateEventA(nullptr, TRUE, FALSE, nullptr); }
    HKEY OpenScratchKey() {
        HKEY key = nullptr;
        RegOpenKeyExA(HKEY_CURRENT_USER, scratchKey_, 0, KEY_READ, &key);
        return key;
    }
    // The menu comes from this executable's own resources, giving the tests a real HMENU to hold.
    HMENU LoadTrayMenu() {
        return LoadMenuA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDM_SYSTRAY));
    }

    char scratchKey_[128] = "";
};

TEST_F(ScopedHandlesTest, EachHolderClosesWhatItHoldsAtTheEndOfItsScope) {
    HANDLE event = nullptr;
    HKEY key = nullptr;
    HMENU menu = nullptr;
    {
        const ScopedHandle heldEvent(NewEvent());
        ScopedRegKey heldKey;
        // Receive() hands the open call the holder's own slot to write the key into.
        ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, scratchKey_, 0, KEY_READ, heldKey.Receive()),
                  ERROR_SUCCESS);
        const ScopedMenu heldMenu(LoadTrayMenu());
        // The raw values are copied out so they can still be checked once the holders are gone at
        // the end of the block.
        event = heldEvent.Get();
        key = heldKey.Get();
        menu = heldMenu.Get();
        ASSERT_TRUE(KernelHandleOpen(event));
        ASSERT_TRUE(KeyOpen(key));
        ASSERT_TRUE(IsMenu(menu));
    }
    EXPECT_FALSE(KernelHandleOpen(event));
    EXPECT_FALSE(KeyOpen(key));
    EXPECT_FALSE(IsMenu(menu));
}

TEST_F(ScopedHandlesTest, CloseReportsTheSystemsAnswerAndNeverClosesTwice) {
    {
        ScopedHandle event(NewEvent());
        const HANDLE raw = event.Get();
        EXPECT_TRUE(event.Close());
        EXPECT_FALSE(KernelHandleOpen(raw));
        EXPECT_FALSE(event.Valid());
        EXPECT_TRUE(event.Close()) << "nothing left to close";
    }
    {
        ScopedRegKey key(OpenScratchKey());
        ASSERT_TRUE(key.Valid());
        EXPECT_TRUE(key.Close());
        EXPECT_FALSE(key.Valid());
        EXPECT_TRUE(key.Close());
    }
    {
        ScopedMenu menu(LoadTrayMenu());
        const HMENU raw = menu.Get();
        EXPECT_TRUE(menu.Close());
        EXPECT_FALSE(IsMenu(raw));
        EXPECT_TRUE(menu.Close());
    }
    // A handle that someone else closed already: the holder says so.
    ScopedHandle event(NewEvent());
    // Closing the raw handle behind the holder's back makes the holder's own CloseHandle fail, and
    // Close passes that false on.
    CloseHandle(event.Get());
    EXPECT_FALSE(event.Close());
    ScopedMenu menu(LoadTrayMenu());
    DestroyMenu(menu.Get());
    EXPECT_FALSE(menu.Close());
}

TEST_F(ScopedHandlesTest, AFailedOpeningHoldsNothing) {
    // The bare file name below is looked up in the current folder.
    CurrentScratchFolder folder;
    // CreateFile fails with INVALID_HANDLE_VALUE, the other calls with null.
    ScopedHandle file(
        CreateFileA("missing.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    // A holder given INVALID_HANDLE_VALUE counts as empty just as one given null does, and closing
    // it reports success since nothing is held.
    EXPECT_FALSE(file.Valid());
    EXPECT_TRUE(file.Close());
    ScopedHandle mutex(OpenMutexA(SYNCHRONIZE, FALSE, "Velloran_DEVORA_tests_no_such_mutex"));
    EXPECT_FALSE(mutex.Valid());
    EXPECT_TRUE(mutex.Close());
    // A default holder holds nothing, and a failed RegOpenKeyExA leaves it empty.
    ScopedRegKey key;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Velloran_DEVORA_tests\\missing", 0,
                            KEY_READ, key.Receive()),
              ERROR_SUCCESS);
    EXPECT_FALSE(key.Valid());
    EXPECT_TRUE(key.Close());
}

TEST_F(ScopedHandlesTest, AFileHeldWithoutSharingIsFreeAgainAfterItsScope) {
    CurrentScratchFolder folder;
    // A share mode of 0 refuses any second open of the file while a handle is open, even from this
    // process; OPEN_ALWAYS creates the file on the first call.
    const auto openAlone = [] {
        return CreateFileA("alone.txt", GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr);
    };
    {
        const ScopedHandle first(openAlone());
        ASSERT_TRUE(first.Valid());
        const ScopedHandle second(openAlone());
        EXPECT_FALSE(second.Valid()) << "held without sharing";
    }
    // Succeeds only because the holder named first closed the file at the end of the block.
    const ScopedHandle again(openAlone());
    EXPECT_TRUE(again.Valid());
}

}  // namespace

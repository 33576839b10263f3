// The tray icon's notification data.
#include "app/tray_icon.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "ui/main_dialog.h"
#include "win/shared_resources.h"

namespace {

TEST(TrayIconData, UsesTheWindows2000LayoutOfThisBuild) {
    // The layout ends before guidItem: 488 bytes with 32-bit handles, 504 with
    // the 64-bit handles and padding of an x64 build.
    EXPECT_EQ(kTrayDataSize, static_cast<DWORD>(offsetof(NOTIFYICONDATAA, guidItem)));
    EXPECT_EQ(kTrayDataSize, sizeof(void*) == 8 ? 504u : 488u);
}

TEST(TrayIconData, FillsIdentifierCallbackIconAndTipAndNothingElse) {
    NOTIFYICONDATAA data;
    memset(&data, 0xCC, sizeof(data));
    HWND window = reinterpret_cast<HWND>(0x1234);
    HICON icon = reinterpret_cast<HICON>(0x5678);
    FillTrayIconData(&data, window, icon);

    EXPECT_EQ(data.cbSize, static_cast<DWORD>(NOTIFYICONDATAA_V2_SIZE));
    EXPECT_EQ(data.hWnd, window);
    EXPECT_EQ(data.uID, 0x01010101u);
    EXPECT_EQ(data.uFlags, static_cast<UINT>(NIF_MESSAGE | NIF_ICON | NIF_TIP));
    EXPECT_EQ(data.uFlags, 7u);
    EXPECT_EQ(data.uCallbackMessage, 0x8001u);
    EXPECT_EQ(data.uCallbackMessage, WM_TRAYNOTIFY);
    EXPECT_EQ(data.hIcon, icon);
    EXPECT_STREQ(data.szTip, "Velloran_DEVORA v1.0.2.7");
    EXPECT_EQ(data.dwState, 0u);
    EXPECT_EQ(data.dwStateMask, 0u);
    EXPECT_EQ(data.szInfo[0], '\0');
    EXPECT_EQ(data.uTimeout, 0u);
    EXPECT_EQ(data.szInfoTitle[0], '\0');
    EXPECT_EQ(data.dwInfoFlags, 0u);
    // The rest of the tip is zero too, not left-over bytes.
    for (size_t i = strlen(data.szTip); i < sizeof(data.szTip); ++i) {
        ASSERT_EQ(data.szTip[i], '\0') << "tip byte " << i;
    }
}

}  // namespace

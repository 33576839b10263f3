// The main window and the small icons at the screen's DPI: the list's column
// widths, the priority image list, the application icon of the dialogs and
// of the notification area. CTest runs this suite in the tests' prefix at 96
// dpi, and through with_dpi.sh in a prefix of its own at 144 and 192 dpi.
// DEVORA_EXPECTED_DPI names the DPI the prefix was given, so that a prefix
// which did not take it fails instead of testing 96 dpi twice.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "app/tray_icon.h"
#include "res/resource.h"
#include "ui/main_window_fixture.h"
#include "web/donate_dialog.h"
#include "win/shared_resources.h"

namespace {

struct AtDpi {
    int dpi;
    int smallIcon;
    int columnWidths[4];
    SIZE donatePicture;
};
// At 96 dpi the widths are the list's own and the Donate button's picture is
// as drawn (62 x 31); above it they grow with the text.
constexpr AtDpi kAtDpi[] = {
    {96, 16, {200, 160, 220, 200}, {62, 31}},
    {144, 24, {300, 240, 330, 300}, {93, 47}},
    {192, 32, {400, 320, 440, 400}, {124, 62}},
};

int ScreenDpi() {
    HDC dc = GetDC(nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(nullptr, dc);
    return dpi;
}

SIZE IconSize(HICON icon) {
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info)) {
        return {0, 0};
    }
    BITMAP bitmap = {};
    GetObjectA(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof(bitmap), &bitmap);
    if (info.hbmColor) {
        DeleteObject(info.hbmColor);
    } else {
        bitmap.bmHeight /= 2;  // a monochrome icon: mask and image in one
    }
    DeleteObject(info.hbmMask);
    return {bitmap.bmWidth, bitmap.bmHeight};
}

// The icon drawn on white, pixel by pixel.
std::vector<COLORREF> Pixels(HICON icon, int size) {
    std::vector<COLORREF> pixels;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    RECT all = {0, 0, size, size};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawIconEx(dc, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            pixels.push_back(GetPixel(dc, x, y));
        }
    }
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    return pixels;
}

HICON gTrayIconAdded = nullptr;
BOOL RecordTrayIcon(DWORD message, NOTIFYICONDATAA* data) {
    if (message == NIM_ADD) {
        gTrayIconAdded = data->hIcon;
    }
    return TRUE;
}

class DpiTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        const char* expected = getenv("DEVORA_EXPECTED_DPI");
        ASSERT_NE(expected, nullptr) << "DEVORA_EXPECTED_DPI names the DPI of the prefix";
        ASSERT_EQ(ScreenDpi(), atoi(expected)) << "the prefix did not take its LogPixels";
        for (const AtDpi& row : kAtDpi) {
            if (row.dpi == ScreenDpi()) {
                at_ = &row;
            }
        }
        ASSERT_NE(at_, nullptr) << "no expectations at " << ScreenDpi() << " dpi";
    }

    const AtDpi* at_ = nullptr;
};

TEST_F(DpiTest, ColumnWidthsAreTheListsOwnScaledFrom96Dpi) {
    CreateMainWindow();
    HWND header = reinterpret_cast<HWND>(SendMessageA(List(), LVM_GETHEADER, 0, 0));
    ASSERT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(SendMessageA(List(), LVM_GETCOLUMNWIDTH, i, 0), at_->columnWidths[i])
            << "column " << i << " at " << at_->dpi << " dpi";
    }
}

TEST_F(DpiTest, TheDonatePictureGrowsWithItsButton) {
    CreateMainWindow();
    HWND dialog = CreateDonateDialog(main_);
    ASSERT_NE(dialog, nullptr);
    HBITMAP picture = reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(dialog, IDC_DONATE_BUTTON, BM_GETIMAGE, IMAGE_BITMAP, 0));
    BITMAP size = {};
    ASSERT_TRUE(picture && GetObjectA(picture, sizeof(size), &size));
    EXPECT_EQ(size.bmWidth, at_->donatePicture.cx);
    EXPECT_EQ(size.bmHeight, at_->donatePicture.cy);
    DestroyWindow(dialog);
}

TEST_F(DpiTest, SmallIconsTakeTheSystemsSmallIconSize) {
    // Windows' own size for the DPI; the program asks for it, it assumes none.
    ASSERT_EQ(GetSystemMetrics(SM_CXSMICON), at_->smallIcon);
    ASSERT_EQ(GetSystemMetrics(SM_CYSMICON), at_->smallIcon);

    int width = 0;
    int height = 0;
    ASSERT_NE(gShared.priorityImageList, nullptr);
    ASSERT_TRUE(ImageList_GetIconSize(gShared.priorityImageList, &width, &height));
    EXPECT_EQ(width, at_->smallIcon);
    EXPECT_EQ(height, at_->smallIcon);
    // Each image is the one drawn for this size, not a 16 x 16 one stretched.
    const int imageOrder[] = {IDI_PRIORITY_IDLE,   IDI_PRIORITY_BELOW_NORMAL,
                              IDI_PRIORITY_NORMAL, IDI_PRIORITY_ABOVE_NORMAL,
                              IDI_PRIORITY_HIGH,   IDI_PRIORITY_REALTIME};
    ASSERT_EQ(ImageList_GetImageCount(gShared.priorityImageList), 6);
    for (int i = 0; i < 6; ++i) {
        HICON fromList = ImageList_GetIcon(gShared.priorityImageList, i, ILD_NORMAL);
        HICON drawn =
            static_cast<HICON>(LoadImageA(gShared.instance, MAKEINTRESOURCEA(imageOrder[i]),
                                          IMAGE_ICON, at_->smallIcon, at_->smallIcon, 0));
        ASSERT_NE(drawn, nullptr) << "image " << i;
        EXPECT_EQ(IconSize(fromList).cx, at_->smallIcon) << "image " << i;
        EXPECT_TRUE(Pixels(fromList, at_->smallIcon) == Pixels(drawn, at_->smallIcon))
            << "image " << i << " is not resource " << imageOrder[i] << "'s " << at_->smallIcon
            << " x " << at_->smallIcon << " image";
        DestroyIcon(fromList);
        DestroyIcon(drawn);
    }

    // The application icon: the dialogs' small icon and the tray icon.
    const SIZE application = IconSize(gShared.applicationIcon);
    EXPECT_EQ(application.cx, at_->smallIcon);
    EXPECT_EQ(application.cy, at_->smallIcon);
    CreateMainWindow();
    EXPECT_EQ(SendMessageA(main_, WM_GETICON, ICON_SMALL, 0),
              reinterpret_cast<LRESULT>(gShared.applicationIcon));
    const TrayNotifier previous = SetTrayNotifier(RecordTrayIcon);
    gTrayIconAdded = nullptr;
    AddTrayIcon();
    RemoveTrayIcon();
    SetTrayNotifier(previous);
    const SIZE tray = IconSize(gTrayIconAdded);
    EXPECT_EQ(tray.cx, at_->smallIcon);
    EXPECT_EQ(tray.cy, at_->smallIcon);
}

}  // namespace

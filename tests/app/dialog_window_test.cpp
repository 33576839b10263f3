// The shared presentation of dialogs: title, icons, centring inside the work
// area, and the grey colouring.
#include "win/dialog_window.h"

#include <gtest/gtest.h>

#include "win/shared_resources.h"
#include "win/shared_resources.h"
#include "support/box_answerer.h"

namespace {

// Each test starts from freshly created shared resources and reads the work area. TearDown
// destroys every popup the test made and then releases the resources.
class DialogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Reset to a value-initialised SharedResources so that nothing set by an earlier test
        // carries over, and then given this executable's module handle before
        // CreateSharedResources runs.
        gShared = SharedResources{};
        gShared.instance = GetModuleHandleA(nullptr);
        CreateSharedResources();
        // Read once per test; the centring cases build their owners and expected positions from
        // its edges.
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea_, 0);
    }
    void TearDown() override {
        for (HWND window : windows_) {
            DestroyWindow(window);
        }
        ReleaseSharedResources();
    }

    // A STATIC popup at `rect` in screen coordinates, owned by `owner` (null for none) and shown
    // only when `visible`. Each window is kept for TearDown.
    HWND MakePopup(RECT rect, HWND owner, bool visible) {
        HWND window =
            CreateWindowExA(0, "STATIC", "", WS_POPUP | (visible ? WS_VISIBLE : 0), rect.left,
                            rect.top, rect.right - rect.left, rect.bottom - rect.top, owner,
                            nullptr, gShared.instance, nullptr);
        windows_.push_back(window);
        return window;
    }

    RECT workArea_ = {};
    std::vector<HWND> windows_;
};

// The window's rectangle in its normal (restored) state. GetWindowPlacement needs `length` set to
// the structure's size.
RECT NormalPosition(HWND window) {
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof(placement);
    GetWindowPlacement(window, &placement);
    return placement.rcNormalPosition;
}

// SetupDialogWindow puts the product's name and version before the given title. It sets the small
// and the big icon to the same shared applicationIcon.
TEST_F(DialogWindowTest, SetsTitleAndBothIconsWithoutOwner) {
    const RECT rect = {40, 50, 240, 150};
    HWND window = MakePopup(rect, nullptr, false);
    SetupDialogWindow(window, "Set Priority - OSTREVIN", true, SW_SHOWNORMAL);
    EXPECT_EQ(WindowText(window), "Velloran_DEVORA v1.0.2.7 - Set Priority - OSTREVIN");
    ASSERT_NE(gShared.applicationIcon, nullptr);
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_SMALL, 0),
              reinterpret_cast<LRESULT>(gShared.applicationIcon));
    EXPECT_EQ(SendMessageA(window, WM_GETICON, ICON_BIG, 0),
              reinterpret_cast<LRESULT>(gShared.applicationIcon));
    // Without an owner nothing is moved and nothing is shown.
    RECT now;
    GetWindowRect(window, &now);
    EXPECT_EQ(now.left, 40);
    EXPECT_EQ(now.top, 50);
    EXPECT_FALSE(IsWindowVisible(window));
}

// With an owner but without centring, SW_SHOWNORMAL is not applied either: the window keeps its
// place and stays hidden.
TEST_F(DialogWindowTest, WithoutCentringAnOwnedWindowStaysWhereItIs) {
    HWND owner = MakePopup({100, 100, 500, 400}, nullptr, true);
    HWND window = MakePopup({10, 20, 110, 70}, owner, false);
    SetupDialogWindow(window, "Main - OSTREVIN", false, SW_SHOWNORMAL);
    EXPECT_EQ(WindowText(window), "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN");
    RECT now;
    GetWindowRect(window, &now);
    EXPECT_EQ(now.left, 10);
    EXPECT_EQ(now.top, 20);
    EXPECT_FALSE(IsWindowVisible(window));
}

// The expected position is the owner's centre less half the window's size, pulled back inside the
// work area. The right and bottom edges are pulled in first, then the left and top edges, so the
// left and top win when the window is too big.
TEST_F(DialogWindowTest, CentresOverTheOwnerInsideTheWorkArea) {
    const LONG l = workArea_.left;
    const LONG t = workArea_.top;
    const LONG r = workArea_.right;
    const LONG b = workArea_.bottom;
    const LONG areaWidth = r - l;
    const LONG areaHeight = b - t;
    struct Case {
        const char* name;
        RECT owner;
        bool ownerVisible;
        SIZE window;
        POINT expected;
    };
    // For "centred": x = 100 + 400 / 2 - 200 / 2 = 200 from the left, and y = 100 + 300 / 2 - 100
    // / 2 = 200 from the top. For "hidden owner": 300 + 200 - 50 = 450 and 200 + 150 - 30 = 320,
    // so a hidden owner still sets the centre.
    const Case cases[] = {
        {"centred", {l + 100, t + 100, l + 500, t + 400}, true, {200, 100}, {l + 200, t + 200}},
        // Each half is rounded on its own: 101 / 2 - 51 / 2 = 50 - 25.
        {"odd halves", {l + 100, t + 100, l + 201, t + 201}, true, {51, 51}, {l + 125, t + 125}},
        {"owner off the left and top",
         {l - 300, t - 300, l + 100, t + 100},
         true,
         {300, 300},
         {l, t}},
        {"owner off the right and bottom",
         {r - 100, b - 100, r + 300, b + 300},
         true,
         {300, 200},
         {r - 300, b - 200}},
        // Larger than the work area: the left and top edges stay reachable.
        {"wider and taller than the work area",
         {l + 100, t + 100, l + 500, t + 400},
         true,
         {areaWidth + 200, areaHeight + 100},
         {l, t}},
        // Centred over an owner near the right edge it would first be pulled
        // back to the right edge and so lose its left edge off-screen.
        {"wider than the work area, owner at the right",
         {r - 200, t + 100, r + 200, t + 300},
         true,
         {areaWidth + 100, 100},
         {l, t + 150}},
        {"taller than the work area, owner at the bottom",
         {l + 100, b - 100, l + 300, b + 100},
         true,
         {100, areaHeight + 60},
         {l + 150, t}},
        {"hidden owner",
         {l + 300, t + 200, l + 700, t + 500},
         false,
         {100, 60},
         {l + 450, t + 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND owner = MakePopup(c.owner, nullptr, c.ownerVisible);
        HWND window = MakePopup({0, 0, c.window.cx, c.window.cy}, owner, false);
        SetupDialogWindow(window, "Links - OSTREVIN", true, SW_SHOWNORMAL);
        // Only the position may change; the width and height the window was made with are kept.
        const RECT placed = NormalPosition(window);
        EXPECT_EQ(placed.left, c.expected.x);
        EXPECT_EQ(placed.top, c.expected.y);
        EXPECT_EQ(placed.right - placed.left, c.window.cx);
        EXPECT_EQ(placed.bottom - placed.top, c.window.cy);
        // When centred over an owner, the window is shown even when that owner is hidden.
        EXPECT_TRUE(IsWindowVisible(window));
        EXPECT_EQ(WindowText(window), "Velloran_DEVORA v1.0.2.7 - Links - OSTREVIN");
    }
}

// Only the dialog background and static controls are answered, with the shared grey brush.
TEST_F(DialogWindowTest, GreyColouringAnswersStaticAndDialogMessagesOnly) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    const INT_PTR brush = reinterpret_cast<INT_PTR>(gShared.dialogBrush);
    ASSERT_NE(brush, 0);

    // A colour and mode unlike those the static case sets, so that any change to the DC shows.
    SetBkColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, OPAQUE);
    EXPECT_EQ(GreyDialogColour(WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc)), brush);
    EXPECT_EQ(GetBkColor(dc), RGB(1, 2, 3)) << "the dialog background leaves the DC alone";

    EXPECT_EQ(GreyDialogColour(WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc)), brush);
    EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);

    // Edit, button and list box colour messages and a message that is not about colour all give 0:
    // no brush is returned for them.
    const UINT others[] = {WM_CTLCOLOREDIT, WM_CTLCOLORBTN, WM_CTLCOLORLISTBOX, WM_PAINT};
    for (UINT message : others) {
        EXPECT_EQ(GreyDialogColour(message, reinterpret_cast<WPARAM>(dc)), 0)
            << "message 0x" << std::hex << message;
    }
    DeleteDC(dc);

    // The brush itself is a solid brush of the same grey that the static case sets as the text
    // background.
    LOGBRUSH info = {};
    GetObjectA(gShared.dialogBrush, sizeof(info), &info);
    EXPECT_EQ(info.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(info.lbColor, RGB(192, 192, 192));
}

}  // namespace

// The tray icon's callback, the two popup menus and the menu resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/refresh_cycle.h"
#include "ui/main_dialog.h"
#include "win/shared_resources.h"
#include "res/resource.h"
#include "ui/main_window_fixture.h"

namespace {

using TrayNotifyTest = MainWindowTest;

struct MenuItem {
    UINT id;
    std::string caption;  // empty for a separator
    bool grayed;
};

std::vector<MenuItem> MenuItems(HMENU menu) {
    std::vector<MenuItem> items;
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char caption[256] = {};
        GetMenuStringA(menu, i, caption, sizeof(caption), MF_BYPOSITION);
        const UINT state = GetMenuState(menu, i, MF_BYPOSITION);
        items.push_back({GetMenuItemID(menu, i), caption, (state & MF_GRAYED) != 0});
    }
    return items;
}

// The items of the popup menu open at the moment, and where it is on the
// screen; closes it without a choice.
std::vector<MenuItem> gOpenMenu;
RECT gOpenMenuRect = {};
int gMenusSeen = 0;

void CALLBACK ReadAndCloseMenu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menuWindow = FindWindowA("#32768", nullptr);
    if (!menuWindow || !IsWindowVisible(menuWindow)) {
        return;  // not up yet: the timer fires again
    }
    KillTimer(nullptr, id);
    ++gMenusSeen;
    HMENU menu = reinterpret_cast<HMENU>(SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
    gOpenMenu = MenuItems(menu);
    GetWindowRect(menuWindow, &gOpenMenuRect);
    EndMenu();
}

// Runs `open`, which shows a popup menu and returns when it closes.
template <typename Open>
std::vector<MenuItem> OpenAndReadMenu(Open open) {
    gOpenMenu.clear();
    gMenusSeen = 0;
    const UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadAndCloseMenu);
    open();
    KillTimer(nullptr, timer);
    return gOpenMenu;
}

const std::vector<MenuItem> kTrayMenu = {
    {0, "", false},
    {ID_MENU_TITLE, "Velloran_DEVORA - OSTREVIN", true},
    {0, "", false},
    {ID_LINKS, "Create && Delete Links", false},
    {ID_EXPLORE_PROGRAM_FOLDER, "Explore Containing Folder", false},
    {ID_UPDATE_CHECK, "Internet Update Check (HTML)", false},
    {ID_DONATE, "Make a Donation to Ostrevin", false},
    {ID_VISIT_SITE, "Visit Velloran_DEVORA Internet Site", false},
    {0, "", false},
    {ID_EXIT, "Exit", false},
};
const std::vector<MenuItem> kListMenu = {
    {0, "", false},
    {ID_MENU_TITLE, "Velloran_DEVORA - OSTREVIN", true},
    {0, "", false},
    {ID_EXPLORE_SELECTED, "Explore Containing Folder", false},
    {ID_SET_PRIORITY, "Set Priority", false},
};

void ExpectMenu(const std::vector<MenuItem>& actual, const std::vector<MenuItem>& expected,
                const char* name) {
    ASSERT_EQ(actual.size(), expected.size()) << name;
    for (size_t i = 0; i < expected.size(); ++i) {
        // Captions as stored: "&&" shows as one ampersand.
        EXPECT_EQ(actual[i].caption, expected[i].caption) << name << " item " << i;
        if (!expected[i].caption.empty()) {
            EXPECT_EQ(actual[i].id, expected[i].id) << name << " item " << i;
            EXPECT_EQ(actual[i].grayed, expected[i].grayed) << name << " item " << i;
        }
    }
}

TEST(MenuResources, ExploreItemsHaveTheirOwnCommands) {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    HMENU main = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_MAIN));
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(GetMenuItemCount(main), 3);
    ExpectMenu(MenuItems(GetSubMenu(main, 0)), {{ID_EXIT, "Exit", false}}, "menu 105 File");
    ExpectMenu(
        MenuItems(GetSubMenu(main, 1)),
        {{ID_COMPRESS_REPAIR, "Compress && Repair DataFile ['Velloran_DEVORA.dta.txt']", false},
         {ID_EDIT_DATAFILE, "Edit DataFile ['Velloran_DEVORA.dta.txt']", false},
         {0, "", false},
         {ID_REFRESH, "Refresh", false},
         {0, "", false},
         {ID_EMERGENCY, "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS", false}},
        "menu 105 Velloran_DEVORA");
    // "Explore Containing Folder" acts on the selected row, not the update
    // check's 40019.
    ExpectMenu(MenuItems(GetSubMenu(main, 2)),
               {{ID_LINKS, "Create && Delete Links", false},
                {ID_EXPLORE_SELECTED, "Explore Containing Folder", false},
                {ID_HELP, "Help", false},
                {ID_UPDATE_CHECK, "Internet Update Check (HTML)", false},
                {ID_DONATE, "Make a Donation to Ostrevin", false},
                {ID_VISIT_SITE, "Visit Velloran_DEVORA Internet Site", false}},
               "menu 105 Common");
    DestroyMenu(main);

    HMENU tray = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_SYSTRAY));
    ExpectMenu(MenuItems(GetSubMenu(tray, 0)), kTrayMenu, "menu 109");
    DestroyMenu(tray);
    HMENU list = LoadMenuA(instance, MAKEINTRESOURCEA(IDM_LISTVIEW));
    ExpectMenu(MenuItems(GetSubMenu(list, 0)), kListMenu, "menu 112");
    DestroyMenu(list);

    EXPECT_EQ(ID_EXPLORE_SELECTED, 40012);
    EXPECT_EQ(ID_EXPLORE_PROGRAM_FOLDER, 40013);
}

TEST_F(TrayNotifyTest, OnlyTheIconsIdentifierAndButtonReleasesAct) {
    CreateMainWindow();
    struct Case {
        const char* name;
        WPARAM id;
        LPARAM mouse;
    };
    const Case ignored[] = {
        {"left down", kTrayIconId, WM_LBUTTONDOWN},
        {"left double-click", kTrayIconId, WM_LBUTTONDBLCLK},
        {"right down", kTrayIconId, WM_RBUTTONDOWN},
        {"right double-click", kTrayIconId, WM_RBUTTONDBLCLK},
        {"mouse move", kTrayIconId, WM_MOUSEMOVE},
        {"middle up", kTrayIconId, WM_MBUTTONUP},
        {"other icon, left up", kTrayIconId + 1, WM_LBUTTONUP},
        {"other icon, right up", 0, WM_RBUTTONUP},
    };
    for (const Case& c : ignored) {
        SCOPED_TRACE(c.name);
        const auto menu =
            OpenAndReadMenu([&] { SendMessageA(main_, WM_TRAYNOTIFY, c.id, c.mouse); });
        EXPECT_FALSE(IsWindowVisible(main_));
        EXPECT_EQ(gMenusSeen, 0);
    }

    // Right button: the tray menu, with the main window as its owner.
    const auto trayMenu =
        OpenAndReadMenu([&] { SendMessageA(main_, WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONUP); });
    EXPECT_EQ(gMenusSeen, 1);
    ExpectMenu(trayMenu, kTrayMenu, "tray menu");
    EXPECT_FALSE(IsWindowVisible(main_)) << "the tray menu does not show the window";

    // Left button: shows the window, restoring it when minimised.
    SendMessageA(main_, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP);
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_FALSE(IsIconic(main_));
    ShowWindow(main_, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(main_));
    SendMessageA(main_, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP);
    EXPECT_TRUE(IsWindowVisible(main_));
    EXPECT_FALSE(IsIconic(main_));
    EXPECT_TRUE(answerer_->Seen().empty());

    // Showing the window does not refresh the list: no cycle ran.
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u);
}

TEST_F(TrayNotifyTest, WhileADialogIsUpTheIconOpensNoMenuAndKeepsTheWindowHidden) {
    CreateMainWindow();
    int menusWhileUp = -1;
    bool shownWhileUp = true;
    bool enabledWhileUp = true;
    answerer_->Act([&](HWND links) {
        enabledWhileUp = IsWindowEnabled(main_) != FALSE;
        OpenAndReadMenu([&] { SendMessageA(main_, WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONUP); });
        menusWhileUp = gMenusSeen;
        SendMessageA(main_, WM_TRAYNOTIFY, kTrayIconId, WM_LBUTTONUP);
        shownWhileUp = IsWindowVisible(main_) != FALSE;
        PostMessageA(links, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    });
    // The tray menu's "Create && Delete Links" while the window is hidden.
    SendMessageA(main_, WM_COMMAND, ID_LINKS, 0);
    ASSERT_EQ(answerer_->Seen().size(), 1u);
    EXPECT_FALSE(enabledWhileUp) << "the Links dialog is modal over the main window";
    EXPECT_EQ(menusWhileUp, 0) << "no tray menu while the dialog is up";
    EXPECT_FALSE(shownWhileUp) << "the disabled main window stays hidden";

    // Once the dialog is gone the icon works as before.
    EXPECT_TRUE(IsWindowEnabled(main_));
    OpenAndReadMenu([&] { SendMessageA(main_, WM_TRAYNOTIFY, kTrayIconId, WM_RBUTTONUP); });
    EXPECT_EQ(gMenusSeen, 1);
}

TEST_F(TrayNotifyTest, RightClickInTheListShowsTheListMenu) {
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    NMHDR header = {List(), IDC_PROCESS_LIST, static_cast<UINT>(NM_RCLICK)};
    const auto listMenu = OpenAndReadMenu([&] {
        SendMessageA(main_, WM_NOTIFY, IDC_PROCESS_LIST, reinterpret_cast<LPARAM>(&header));
    });
    EXPECT_EQ(gMenusSeen, 1);
    ExpectMenu(listMenu, kListMenu, "list menu");
}

// The keyboard's ways to a context menu, sent to the list as the system
// delivers them to the window with the focus. The key's release waits in the
// queue, where a menu's own loop takes it, as it does on a real keyboard;
// what no menu took is thrown away.
void PressKey(HWND list, UINT down, UINT up, WPARAM key, bool shift) {
    BYTE keys[256] = {};
    GetKeyboardState(keys);
    const BYTE shiftWas = keys[VK_SHIFT];
    keys[VK_SHIFT] = shift ? 0x80 : 0;
    SetKeyboardState(keys);
    PostMessageA(list, up, key, static_cast<LPARAM>(0xC0000001u));
    SendMessageA(list, down, key, 0x00000001);
    keys[VK_SHIFT] = shiftWas;
    SetKeyboardState(keys);
    MSG left;
    while (PeekMessageA(&left, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
    }
}

// F10 is a system key; with Shift the default procedure makes WM_CONTEXTMENU
// at (-1, -1) of it, which the list passes to its parent.
void PressShiftF10(HWND list) {
    PressKey(list, WM_SYSKEYDOWN, WM_SYSKEYUP, VK_F10, true);
}

void PressMenuKey(HWND list) {
    PressKey(list, WM_KEYDOWN, WM_KEYUP, VK_APPS, false);
}

void SendContextMenuAtMinusOne(HWND list) {
    SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), -1);
}

TEST_F(TrayNotifyTest, TheKeyboardOpensTheListMenuAtTheSelectedRow) {
    for (int i = 0; i < 6; ++i) {
        StartHelper("row" + std::to_string(i) + ".exe");
    }
    CreateMainWindow();
    // Low enough that the rows do not all fit: the list scrolls to the row.
    SetWindowPos(main_, nullptr, 100, 100, 600, 160, SWP_NOZORDER);
    ShowWindow(main_, SW_SHOWNORMAL);
    HWND list = List();
    SetFocus(list);
    const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    const int perPage = static_cast<int>(SendMessageA(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(rows, perPage + 2);
    // Far from the cursor, which a menu for the mouse would follow.
    SetCursorPos(0, 0);

    // No row marked yet: the menu opens at the list's top-left corner (and
    // its commands say that nothing is selected).
    ASSERT_EQ(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0), -1);
    OpenAndReadMenu([&] { PressShiftF10(list); });
    ASSERT_EQ(gMenusSeen, 1);
    POINT corner = {0, 0};
    ClientToScreen(list, &corner);
    EXPECT_EQ(gOpenMenuRect.left, corner.x);
    EXPECT_EQ(gOpenMenuRect.top, corner.y);

    struct Case {
        const char* name;
        void (*press)(HWND);
    };
    const Case cases[] = {
        {"Shift+F10", PressShiftF10},
        {"menu key", PressMenuKey},
        {"WM_CONTEXTMENU at -1,-1", SendContextMenuAtMinusOne},
    };
    for (const Case& c : cases) {
        for (int row : {2, rows - 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", row " << row);
            SelectRow(row);
            // The user scrolled away from the marked row.
            SendMessageA(list, LVM_ENSUREVISIBLE, row == 2 ? rows - 1 : 0, FALSE);
            const auto menu = OpenAndReadMenu([&] { c.press(list); });
            ASSERT_EQ(gMenusSeen, 1);
            ExpectMenu(menu, kListMenu, "list menu");
            // The row was scrolled into view; the menu's corner lies on it.
            RECT rowRect = {};
            rowRect.left = LVIR_BOUNDS;
            ASSERT_TRUE(
                SendMessageA(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&rowRect)));
            MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rowRect), 2);
            RECT listRect = {};
            GetWindowRect(list, &listRect);
            EXPECT_GE(gOpenMenuRect.top, rowRect.top);
            EXPECT_LE(gOpenMenuRect.top, rowRect.bottom);
            EXPECT_GE(gOpenMenuRect.left, listRect.left);
            EXPECT_LE(gOpenMenuRect.left, listRect.right);
        }
    }

    // The list sends WM_CONTEXTMENU at the mouse after a right click, whose
    // NM_RCLICK has opened the menu already: no second menu.
    SelectRow(2);
    OpenAndReadMenu([&] {
        SendMessageA(list, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list), MAKELPARAM(300, 200));
    });
    EXPECT_EQ(gMenusSeen, 0) << "a second menu after a right click";
    EXPECT_TRUE(answerer_->Seen().empty());
}

TEST_F(TrayNotifyTest, CloseHidesAndExitOrSessionEndPostsQuit) {
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    SendMessageA(main_, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindowVisible(main_));
    EXPECT_TRUE(IsWindow(main_));

    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"Exit", WM_COMMAND, MAKEWPARAM(ID_EXIT, 0)},
        {"Exit with a notification code", WM_COMMAND, MAKEWPARAM(ID_EXIT, 1)},
        {"session end", WM_QUERYENDSESSION, 0},
    };
    for (const Case& c : cases) {
        SendMessageA(main_, c.message, c.wParam, 0);
        MSG msg;
        bool quit = false;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            quit = quit || msg.message == WM_QUIT;
        }
        EXPECT_TRUE(quit) << c.name;
    }
    // Commands of no meaning change nothing and show nothing.
    const WORD unknown[] = {0, ID_MENU_TITLE, 40006, 40011, 40018, 40022, 0xFFFF};
    for (WORD command : unknown) {
        SendMessageA(main_, WM_COMMAND, MAKEWPARAM(command, 0), 0);
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << command;
    }
    EXPECT_TRUE(answerer_->Seen().empty());
}

}  // namespace

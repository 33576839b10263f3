// The main window's initialisation and its process list: title, columns,
// rows, actual and requested classes, and the first enforcement pass.
#include <gtest/gtest.h>

#include "base/user_texts.h"
#include "win/shared_resources.h"
#include "res/resource.h"
#include "rules/priority_table.h"
#include "support/text_case.h"
#include "ui/main_window_fixture.h"
#include "ui/process_list.h"

namespace {

using MainWindowInitTest = MainWindowTest;
using ProcessListTest = MainWindowTest;

// Creates the window with a Rule for ruled.exe only. The window starts hidden, with its title,
// icon and grey colours, and shows no box. It enforces the Rule but leaves free.exe alone, and it
// fills the list before that pass.
TEST_F(MainWindowInitTest, StartsHiddenWithTitleColumnsAndTheFirstEnforcement) {
    HelperProcess& ruled = StartHelper("ruled.exe");
    HelperProcess& free = StartHelper("free.exe");
    ASSERT_EQ(ruled.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    WriteDataFile(ruled.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n");

    CreateMainWindow();

    EXPECT_EQ(WindowText(main_), "Velloran_DEVORA v1.0.2.7 - Main - OSTREVIN");
    EXPECT_FALSE(IsWindowVisible(main_));
    EXPECT_EQ(SendMessageA(main_, WM_GETICON, ICON_SMALL, 0),
              reinterpret_cast<LRESULT>(gShared.applicationIcon));
    // The message is built only when the check fails, so Seen()[0] is read only when a box was
    // shown.
    EXPECT_TRUE(answerer_->Seen().empty()) << answerer_->Seen()[0].text;

    // The grey look: static texts and the dialog background get the brush.
    HDC dc = GetDC(main_);
    // The handler sets TRANSPARENT on the device context it is given, which the next check reads
    // back.
    EXPECT_EQ(SendMessageA(main_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), 0),
              reinterpret_cast<LRESULT>(gShared.dialogBrush));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SendMessageA(main_, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), 0),
              reinterpret_cast<LRESULT>(gShared.dialogBrush));
    ReleaseDC(main_, dc);

    // The first enforcement pass ran inside the creation.
    EXPECT_EQ(ruled.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(free.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    // The table was filled for it.
    EXPECT_STREQ(kPriorityClassTable[2].canonicalName, "HIGH_PRIORITY_CLASS");

    HWND list = List();
    ASSERT_NE(list, nullptr);
    const LONG_PTR style = GetWindowLongPtrA(list, GWL_STYLE);
    // The low 16 bits hold the list-view styles; the window styles above them are masked off.
    EXPECT_EQ(style & 0xFFFF, LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SORTASCENDING |
                                  LVS_NOSORTHEADER);
    EXPECT_EQ(SendMessageA(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0), LVS_EX_FULLROWSELECT);
    // The same grey, RGB(192, 192, 192), is used for the control and for its item text.
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, LVM_GETBKCOLOR, 0, 0)), RGB(192, 192, 192));
    EXPECT_EQ(static_cast<COLORREF>(SendMessageA(list, LVM_GETTEXTBKCOLOR, 0, 0)),
              RGB(192, 192, 192));
    EXPECT_EQ(SendMessageA(list, LVM_GETIMAGELIST, LVSIL_SMALL, 0),
              reinterpret_cast<LRESULT>(gShared.priorityImageList));

    struct Column {
        const char* header;
        int width;
    };
    const Column columns[] = {{"Process FileName", 200},
                              {"Process PathFileName", 160},
                              {"Actual Priority", 220},
                              {"Requested Priority", 200}};
    HWND header = reinterpret_cast<HWND>(SendMessageA(list, LVM_GETHEADER, 0, 0));
    // Four columns, each at its own width, with subitem and display order both running 0 to 3.
    EXPECT_EQ(SendMessageA(header, HDM_GETITEMCOUNT, 0, 0), 4);
    for (int i = 0; i < 4; ++i) {
        char text[64] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_ORDER;
        column.pszText = text;
        column.cchTextMax = sizeof(text);
        ASSERT_TRUE(SendMessageA(list, LVM_GETCOLUMNA, i, reinterpret_cast<LPARAM>(&column)))
            << "column " << i;
        EXPECT_STREQ(text, columns[i].header) << "column " << i;
        EXPECT_EQ(column.cx, columns[i].width) << "column " << i;
        EXPECT_EQ(column.iSubItem, i) << "column " << i;
        EXPECT_EQ(column.iOrder, i) << "column " << i;
    }

    // The list was filled before the pass: the ruled helper still shows its
    // old class beside the requested one.
    const auto ruledRows = RowsFor(ruled.ReportedPath());
    ASSERT_EQ(ruledRows.size(), 1u);
    EXPECT_EQ(ruledRows[0].fileName, "ruled.exe");
    // Still the class it had when the list was filled, with three stars for normal.
    EXPECT_EQ(ruledRows[0].actual, "*** NORMAL_PRIORITY_CLASS");
    EXPECT_EQ(ruledRows[0].requested, "HIGH_PRIORITY_CLASS");
    const auto freeRows = RowsFor(free.ReportedPath());
    ASSERT_EQ(freeRows.size(), 1u);
    // A path with no Rule has an empty requested column.
    EXPECT_EQ(freeRows[0].requested, "");

    // Sorted by file name, whatever the enumeration order.
    const auto rows = Rows();
    // At least three rows, so at least two neighbouring pairs are compared.
    ASSERT_GE(rows.size(), 3u);
    for (size_t i = 1; i < rows.size(); ++i) {
        EXPECT_LE(lstrcmpiA(rows[i - 1].fileName.c_str(), rows[i].fileName.c_str()), 0)
            << rows[i - 1].fileName << " before " << rows[i].fileName;
    }
    // Nothing is selected after a fill.
    char buffer[16] = "untouched";
    // With no selection the accessors leave the caller's buffer as it was; a selected row without
    // text empties it instead.
    EXPECT_FALSE(GetSelectedPath(list, buffer, sizeof(buffer)));
    EXPECT_FALSE(GetSelectedActualPriority(list, buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "untouched");
}

// At each size, the list must exactly cover the client area, starting at its top-left corner.
TEST_F(MainWindowInitTest, TheListFillsTheClientAreaThroughEveryResize) {
    CreateMainWindow();
    const SIZE sizes[] = {{640, 480}, {300, 200}, {900, 700}};
    for (const SIZE& size : sizes) {
        SetWindowPos(main_, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
        RECT client;
        RECT list;
        GetClientRect(main_, &client);
        GetWindowRect(List(), &list);
        // The list's screen rectangle is mapped as two points into the main window's client
        // coordinates.
        MapWindowPoints(nullptr, main_, reinterpret_cast<POINT*>(&list), 2);
        EXPECT_EQ(list.left, 0) << size.cx << "x" << size.cy;
        EXPECT_EQ(list.top, 0) << size.cx << "x" << size.cy;
        EXPECT_EQ(list.right, client.right) << size.cx << "x" << size.cy;
        EXPECT_EQ(list.bottom, client.bottom) << size.cx << "x" << size.cy;
    }
}

// Each class is set on the helper, the list is refreshed and the row is read. The stars count the
// class's place from idle (one) to realtime (six), and the image index is that place less one, so
// high shows five stars and image 4.
TEST_F(ProcessListTest, ShowsTheActualClassByDisplayNameAndIcon) {
    HelperProcess& helper = StartHelper("classes.exe");
    CreateMainWindow();
    struct Case {
        DWORD priorityClass;
        const char* shown;
        int image;
    };
    const Case cases[] = {
        {IDLE_PRIORITY_CLASS, "* IDLE_PRIORITY_CLASS", 0},
        {BELOW_NORMAL_PRIORITY_CLASS, "** BELOW_NORMAL_PRIORITY_CLASS", 1},
        // Never "NULL", which shares the class value.
        {NORMAL_PRIORITY_CLASS, "*** NORMAL_PRIORITY_CLASS", 2},
        {ABOVE_NORMAL_PRIORITY_CLASS, "**** ABOVE_NORMAL_PRIORITY_CLASS", 3},
        {HIGH_PRIORITY_CLASS, "***** HIGH_PRIORITY_CLASS", 4},
        {REALTIME_PRIORITY_CLASS, "****** REALTIME_PRIORITY_CLASS", 5},
    };
    for (const Case& c : cases) {
        helper.SetPriority(c.priorityClass);
        RefreshProcessList(main_);
        const auto rows = RowsFor(helper.ReportedPath());
        ASSERT_EQ(rows.size(), 1u) << c.shown;
        EXPECT_EQ(rows[0].actual, c.shown);
        EXPECT_EQ(rows[0].image, c.image) << c.shown;
        EXPECT_EQ(rows[0].fileName, "classes.exe") << c.shown;
    }
}

// Two copies of alpha.exe share one path, so a Rule for it must show in both rows; each case
// replaces the DataFile and refreshes the list.
TEST_F(ProcessListTest, RequestedColumnFollowsTheLastRuleForEachPath) {
    HelperProcess& alpha = StartHelper("alpha.exe");
    HelperProcess& alphaAgain = StartHelper("alpha.exe");
    HelperProcess& beta = StartHelper("Beta Two.exe");
    CreateMainWindow();
    const std::string a = alpha.ReportedPath();
    const std::string b = beta.ReportedPath();
    ASSERT_EQ(alphaAgain.ReportedPath(), a);
    // The same path in lower case, for the case where the Rule's spelling and blanks differ.
    std::string lowerA = a;
    for (char& ch : lowerA)
        ch = static_cast<char>(tolower(static_cast<unsigned char>(ch)));

    struct Case {
        const char* name;
        bool writeFile;
        std::string dataFile;
        const char* alphaShows;  // in both alpha rows
        const char* betaShows;
    };
    // A null alphaShows means alpha's rows show beta's path in upper case, as the class of a Rule
    // whose class line was missing.
    const Case cases[] = {
        {"no DataFile", false, "", "", ""},
        {"empty DataFile", true, "", "", ""},
        {"one Rule", true, a + "\r\nHIGH_PRIORITY_CLASS\r\n", "HIGH_PRIORITY_CLASS", ""},
        {"case and blanks differ", true, "  " + lowerA + "\t \r\nidle_priority_class\r\n",
         "IDLE_PRIORITY_CLASS", ""},
        {"unknown class shown as spelt", true, b + "\r\nxyz\r\n", "", "XYZ"},
        {"NULL is shown", true, b + "\r\nNULL\r\n", "", "NULL"},
        {"last Rule wins", true,
         a + "\r\nIDLE_PRIORITY_CLASS\r\n" + b + "\r\nHIGH_PRIORITY_CLASS\r\n" + a +
             "\r\nHIGH_PRIORITY_CLASS\r\n",
         "HIGH_PRIORITY_CLASS", "HIGH_PRIORITY_CLASS"},
        {"blank lines between path and class", true, a + "\r\n\r\n\r\nIDLE_PRIORITY_CLASS\r\n",
         "IDLE_PRIORITY_CLASS", ""},
        {"trailing path without class", true, b + "\r\nIDLE_PRIORITY_CLASS\r\n" + a + "\r\n", "",
         "IDLE_PRIORITY_CLASS"},
        {"last path line without line end", true, b + "\r\nIDLE_PRIORITY_CLASS\r\n" + a, "",
         "IDLE_PRIORITY_CLASS"},
        {"class line without line end is used", true, a + "\r\nHIGH_PRIORITY_CLASS",
         "HIGH_PRIORITY_CLASS", ""},
        // A Rule that lost its class line pairs its path with the next path.
        {"missing class line shifts the pairing", true,
         a + "\r\n" + b + "\r\nHIGH_PRIORITY_CLASS\r\n", nullptr, ""},
        {"LF line ends", true, a + "\nABOVE_NORMAL_PRIORITY_CLASS\n", "ABOVE_NORMAL_PRIORITY_CLASS",
         ""},
        {"saved as UTF-8 with a byte-order mark", true,
         "\xEF\xBB\xBF" + a + "\r\nHIGH_PRIORITY_CLASS\r\n", "HIGH_PRIORITY_CLASS", ""},
    };
    // Shown classes are upper-cased, so beta's path, read as a class, appears as upperB.
    const std::string upperB = AsciiUpper(b);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleted first, so the no-DataFile case really has none and no case sees the previous
        // case's file.
        DeleteFileA(kDataFile);
        if (c.writeFile) {
            WriteDataFile(c.dataFile);
        }
        RefreshProcessList(main_);
        const auto alphaRows = RowsFor(a);
        ASSERT_EQ(alphaRows.size(), 2u);
        // Example: the lines a, b, HIGH pair a with b and leave HIGH without a path, so alpha
        // shows upperB and beta shows nothing.
        const std::string expectedAlpha = c.alphaShows ? c.alphaShows : upperB;
        for (const ListRow& row : alphaRows) {
            EXPECT_EQ(row.requested, expectedAlpha);
        }
        const auto betaRows = RowsFor(b);
        ASSERT_EQ(betaRows.size(), 1u);
        EXPECT_EQ(betaRows[0].requested, c.betaShows);
        // The file-name column keeps the name's own case and its blank.
        EXPECT_EQ(betaRows[0].fileName, "Beta Two.exe");
    }
    EXPECT_TRUE(answerer_->Seen().empty()) << "the list reports nothing";
}

// An editor that saves "UTF-8 with BOM" puts three bytes before the first
// path. The first Rule still counts everywhere, and Compress & Repair writes
// the file without them.
TEST_F(ProcessListTest, AByteOrderMarkIsNoPartOfTheFirstPath) {
    // The Rules take effect at creation, and the first path keeps its Rule in the list.
    HelperProcess& first = StartHelper("first.exe");
    HelperProcess& second = StartHelper("second.exe");
    WriteDataFile("\xEF\xBB\xBF" + first.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n" +
                  second.ReportedPath() + "\r\nIDLE_PRIORITY_CLASS\r\n");
    CreateMainWindow();
    EXPECT_EQ(first.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(second.PriorityClass(), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    const auto rows = RowsFor(first.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].requested, "HIGH_PRIORITY_CLASS");

    answerer_->Press(IDOK);
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_COMPRESS_REPAIR, 0), 0);
    EXPECT_BOXES(answerer_->Seen(), {{kCompactionDoneText, BoxIcon::Information, main_}});
    // Compress & Repair rewrites the Rules with their paths upper-cased and without the leading
    // mark.
    EXPECT_EQ(DataFile(), AsciiUpper(first.ReportedPath()) + "\r\nHIGH_PRIORITY_CLASS\r\n" +
                              AsciiUpper(second.ReportedPath()) + "\r\nIDLE_PRIORITY_CLASS\r\n");
}

// Both accessors copy the selected row's path or actual class into the caller's buffer.
TEST_F(ProcessListTest, SelectedRowAccessorsReadPathAndActualClass) {
    HelperProcess& helper = StartHelper("selected.exe");
    helper.SetPriority(IDLE_PRIORITY_CLASS);
    CreateMainWindow();
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    SelectRow(rows[0].index);

    char buffer[1040] = {};
    EXPECT_TRUE(GetSelectedPath(List(), buffer, sizeof(buffer)));
    EXPECT_EQ(std::string(buffer), helper.ReportedPath());
    EXPECT_TRUE(GetSelectedActualPriority(List(), buffer, sizeof(buffer)));
    EXPECT_STREQ(buffer, "* IDLE_PRIORITY_CLASS");
    // Bounded by the caller's size.
    char small[8];
    memset(small, 'x', sizeof(small));
    // A size of 5 holds four characters and a terminator, so "* ID" is all that is written as
    // text, and small[5] keeps its x.
    EXPECT_TRUE(GetSelectedActualPriority(List(), small, 5));
    EXPECT_EQ(std::string(small, 4), "* ID");
    EXPECT_EQ(small[5], 'x');

    // A refresh forgets the selection.
    RefreshProcessList(main_);
    // Refilling the list leaves no row selected.
    EXPECT_FALSE(GetSelectedPath(List(), buffer, sizeof(buffer)));
}

// A selected row whose texts could not be read, as when the control could not
// store them: the accessors say there is no selection, with an empty buffer
// whatever it held before.
TEST_F(ProcessListTest, SelectedRowAccessorsFindNothingInARowWithoutText) {
    HelperProcess& helper = StartHelper("blank.exe");
    CreateMainWindow();
    SelectRowWithoutText(RowsFor(helper.ReportedPath()).at(0).index);

    char buffer[1040];
    // The buffer is filled with x first, so an emptied first byte shows that the accessor wrote
    // it.
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(GetSelectedPath(List(), buffer, sizeof(buffer)));
    EXPECT_EQ(buffer[0], '\0');
    memset(buffer, 'x', sizeof(buffer));
    EXPECT_FALSE(GetSelectedActualPriority(List(), buffer, sizeof(buffer)));
    EXPECT_EQ(buffer[0], '\0');
}

}  // namespace

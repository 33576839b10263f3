#include "ui/process_list.h"

#include <commctrl.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "win/screen_dpi.h"
#include "win/shared_resources.h"
#include "res/resource.h"
#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "rules/data_file_lines.h"
#include "rules/process_table.h"
#include "rules/requested_classes.h"
#include "rules/win32/process_wide_path.h"
#include "rules/win32/win32_process_access.h"
#include "base/text_helpers.h"

namespace {

// Shown for a class value the priority table does not know (0 included, the
// result of a failed query), with the icon of image index 3.
constexpr char kUnknownClassText[] = "UNKNOWN";
constexpr int kUnknownClassImage = 3;

// Full-row selection on; check boxes and one-click activation, also under the
// mask, stay off.
constexpr DWORD kExtendedStyleMask =
    LVS_EX_FULLROWSELECT | LVS_EX_CHECKBOXES | LVS_EX_ONECLICKACTIVATE;
constexpr DWORD kExtendedStyle = LVS_EX_FULLROWSELECT;

enum Column { kFileNameColumn, kPathColumn, kActualColumn, kRequestedColumn, kColumnCount };

struct ColumnSpec {
    const char* header;
    int width;  // pixels at 96 dpi
};
constexpr ColumnSpec kColumns[] = {
    {"Process FileName", 200},
    {"Process PathFileName", 160},
    {"Actual Priority", 220},
    {"Requested Priority", 200},
};
static_assert(sizeof(kColumns) / sizeof(kColumns[0]) == kColumnCount, "one entry per column");

HWND ProcessList(HWND mainWindow) {
    return GetDlgItem(mainWindow, IDC_PROCESS_LIST);
}

// How a path is compared with a Rule's path: trimmed, ASCII capitals.
std::string RuleKey(const std::string& path) {
    char key[kLineLength];
    lstrcpynA(key, path.c_str(), sizeof(key));
    TrimWhitespace(key);
    ToUpperInPlace(key);
    return key;
}

void SetSubItemText(HWND list, int row, int subItem, const char* text) {
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
}

// A row's item data: 0 when its path can be written into the DataFile;
// otherwise its process's id plus one, by which the path is read again in
// UTF-16 when the file browser is to show it.
constexpr LPARAM kPathStorable = 0;

LPARAM RowData(bool pathExact, uint32_t processId) {
    return pathExact ? kPathStorable : static_cast<LPARAM>(processId) + 1;
}

// The selected row's item data, or kPathStorable without a selection.
LPARAM SelectedRowData(HWND list) {
    const int row = static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0));
    if (row == -1) {
        return kPathStorable;
    }
    LVITEMA item = {};
    item.mask = LVIF_PARAM;
    item.iItem = row;
    return SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) ? item.lParam
                                                                                : kPathStorable;
}

void AddRow(HWND list, const std::string& path, bool pathExact, uint32_t processId,
            uint32_t classValue, const std::string* requestedClass) {
    char fileName[kLineLength];
    ProcessFileName(path.c_str(), fileName, sizeof(fileName));

    const PriorityClassEntry* entry = FindClassByValue(classValue);
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
    // Asked for the end; the sorted list puts it where its name belongs.
    item.iItem = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) + 1;
    item.pszText = fileName;
    item.iImage = entry ? entry->imageIndex : kUnknownClassImage;
    item.lParam = RowData(pathExact, processId);
    const int row =
        static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
    if (row < 0) {
        return;
    }
    SetSubItemText(list, row, kPathColumn, path.c_str());
    SetSubItemText(list, row, kActualColumn, entry ? entry->displayName : kUnknownClassText);
    if (requestedClass) {
        SetSubItemText(list, row, kRequestedColumn, requestedClass->c_str());
    }
}

bool GetSelectedSubItem(HWND list, int subItem, char* buffer, int size) {
    const int row = static_cast<int>(SendMessageA(list, LVM_GETSELECTIONMARK, 0, 0));
    if (row == -1 || size <= 0) {
        return false;
    }
    // The mark may name a row that is no longer there; the control then
    // reads nothing and leaves the buffer as it was. Every row has a path and
    // a class, so no text means no row.
    buffer[0] = '\0';
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = size;
    const LRESULT length =
        SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    if (length <= 0) {
        buffer[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

void ProcessFileName(const char* path, char* fileName, int size) {
    // Not a byte search: "\x95\x5C" is one Japanese character, not a folder
    // ending in a backslash.
    const char* name = path;
    for (const char* at = path; *at; at = CharNextA(at)) {
        if (*at == '\\') {
            name = at + 1;
        }
    }
    lstrcpynA(fileName, name, size);
}

void SetupProcessListColumns(HWND mainWindow) {
    HWND list = ProcessList(mainWindow);
    SendMessageA(list, LVM_SETBKCOLOR, 0, kDialogGrey);
    SendMessageA(list, LVM_SETTEXTBKCOLOR, 0, kDialogGrey);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, kExtendedStyleMask, kExtendedStyle);
    for (int i = 0; i < kColumnCount; ++i) {
        LVCOLUMNA column = {};
        column.mask = LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM | LVCF_ORDER;
        column.cx = ScaledFrom96Dpi(list, kColumns[i].width);
        column.pszText = const_cast<char*>(kColumns[i].header);
        column.iSubItem = i;
        column.iOrder = i;
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    if (gShared.priorityImageList) {
        SendMessageA(list, LVM_SETIMAGELIST, LVSIL_SMALL,
                     reinterpret_cast<LPARAM>(gShared.priorityImageList));
    }
}

void FillProcessList(HWND mainWindow, const ProcessTable& table, const DataFileLines& lines) {
    HWND list = ProcessList(mainWindow);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);

    std::vector<std::string> keys(table.Count());
    std::unordered_set<std::string_view> running;
    for (uint32_t i = 0; i < table.Count(); ++i) {
        // A path outside the code page is shown, but no Rule names it.
        if (table.Row(i).pathExact) {
            keys[i] = RuleKey(table.Path(i));
            running.insert(keys[i]);
        }
    }
    const auto requested = RequestedClasses(lines, running);

    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    for (uint32_t i = 0; i < table.Count(); ++i) {
        if (!table.Row(i).pathRead) {
            continue;
        }
        auto found = table.Row(i).pathExact ? requested.find(keys[i]) : requested.end();
        AddRow(list, table.Path(i), table.Row(i).pathExact, table.Row(i).id,
               table.Row(i).classValue, found == requested.end() ? nullptr : &found->second);
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

void RefreshProcessList(HWND mainWindow) {
    // Short of memory the list is left empty, as when the processes cannot be
    // read, and nothing is said: no exception, of any kind, may reach the
    // window procedure (this runs in WM_INITDIALOG too).
    try {
        Win32ProcessAccess system;
        auto table = std::make_unique<ProcessTable>(system, nullptr);
        auto lines = std::make_unique<DataFileLines>();
        if (!table->Take()) {
            ClearProcessList(mainWindow);
            return;
        }
        lines->Read(kDataFileName);
        FillProcessList(mainWindow, *table, *lines);
    } catch (...) {
        ClearProcessList(mainWindow);
    }
}

void ClearProcessList(HWND mainWindow) {
    HWND list = ProcessList(mainWindow);
    SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
    // A fill that stopped half way may have left the drawing off.
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

bool GetSelectedPath(HWND list, char* buffer, int size) {
    return GetSelectedSubItem(list, kPathColumn, buffer, size);
}

bool GetSelectedActualPriority(HWND list, char* buffer, int size) {
    return GetSelectedSubItem(list, kActualColumn, buffer, size);
}

bool SelectedPathNotInCodePage(HWND list) {
    return SelectedRowData(list) != kPathStorable;
}

bool GetSelectedWidePath(HWND list, wchar_t* path, uint32_t length) {
    const LPARAM data = SelectedRowData(list);
    char shown[kLineLength];
    if (data == kPathStorable || !GetSelectedPath(list, shown, sizeof(shown))) {
        return false;
    }
    return ReadWideProcessPath(static_cast<uint32_t>(data - 1), shown, path, length);
}

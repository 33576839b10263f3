/*
 * Builds the main window the way start-up does, inside the test process, and cleans up after it.
 * SetUp fills the global shared resources, makes a scratch current folder and a box answerer, then
 * hooks window activations. CreateMainWindow records the window both in the shared state and in
 * the hook's filter. The row helpers read the list control through list-view messages, giving one
 * ListRow per row with its four column texts and its image. TearDown stops and destroys the window
 * before unhooking, and it releases the helpers before the folder they run from.
 */
#include "ui/main_window_fixture.h"

#include "win/shared_resources.h"
#include "res/resource.h"
#include "ui/main_dialog.h"
#include "ui/refresh_cycle.h"

std::string ListItemText(HWND list, int row, int subItem) {
    // 1040 characters, so a text longer than 1039 comes back cut.
    char text[1040] = {};
    LVITEMA item = {};
    item.iSubItem = subItem;
    item.pszText = text;
    item.cchTextMax = sizeof(text);
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

namespace {

// Set by CreateMainWindow and cleared in TearDown; while it is null, the hook passes everything
// on.
HWND gFilteredWindow = nullptr;

// Installed after the answerer's hook, so it runs first and can keep an
// activation from reaching it.
LRESULT CALLBACK FilterMainActivation(int code, WPARAM wParam, LPARAM lParam) {
    // Returning 0 lets the activation happen but skips the next hook, so the answerer never sees
    // the main window.
    if (code == HCBT_ACTIVATE && gFilteredWindow &&
        reinterpret_cast<HWND>(wParam) == gFilteredWindow) {
        return 0;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

// The answerer is made before the filter is hooked, so the filter is the later hook and runs
// first.
void MainWindowTest::SetUp() {
    gShared = SharedResources{};
    ResetRefreshCounters();
    gShared.instance = GetModuleHandleA(nullptr);
    CreateSharedResources();
    gShared.priorityImageList = CreatePriorityImageList();
    folder_ = std::make_unique<CurrentScratchFolder>();
    answerer_ = std::make_unique<BoxAnswerer>();
    mainActivationFilter_ =
        SetWindowsHookExA(WH_CBT, FilterMainActivation, nullptr, GetCurrentThreadId());
}

// The timer is killed before the window goes, and the helpers are released before the folder that
// holds their executables.
void MainWindowTest::TearDown() {
    if (main_) {
        KillTimer(main_, kRefreshTimerId);
        DestroyWindow(main_);
        main_ = nullptr;
        gShared.mainWindow = nullptr;
    }
    UnhookWindowsHookEx(mainActivationFilter_);
    gFilteredWindow = nullptr;
    answerer_.reset();
    helpers_.clear();
    folder_.reset();
    ReleaseSharedResources();
    // Leave the process as the next test expects it.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

void MainWindowTest::CreateMainWindow() {
    // Qualified, because without :: the name would find this member and call itself.
    main_ = ::CreateMainWindow();
    ASSERT_NE(main_, nullptr);
    gShared.mainWindow = main_;
    gFilteredWindow = main_;
}

HWND MainWindowTest::List() const {
    return GetDlgItem(main_, IDC_PROCESS_LIST);
}

std::string MainWindowTest::HelperPath(const std::string& fileName) const {
    return folder_->Path() + "\\" + fileName;
}

// helpers_ holds pointers, so a returned reference stays valid when later helpers grow the vector.
HelperProcess& MainWindowTest::StartHelper(const std::string& fileName) {
    helpers_.push_back(std::make_unique<HelperProcess>(HelperPath(fileName)));
    EXPECT_TRUE(helpers_.back()->Running()) << "helper " << fileName << " did not start";
    return *helpers_.back();
}

std::vector<ListRow> MainWindowTest::Rows() const {
    std::vector<ListRow> rows;
    HWND list = List();
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = i;
        SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // Columns 0 to 3 are the file name, path, actual class and requested class, in ListRow's
        // field order.
        rows.push_back({i, ListItemText(list, i, 0), ListItemText(list, i, 1),
                        ListItemText(list, i, 2), ListItemText(list, i, 3), item.iImage});
    }
    return rows;
}

std::vector<ListRow> MainWindowTest::RowsFor(const std::string& path) const {
    std::vector<ListRow> matching;
    for (const ListRow& row : Rows()) {
        if (row.path == path) {
            matching.push_back(row);
        }
    }
    return matching;
}

void MainWindowTest::SelectRow(int index) const {
    LVITEMA item = {};
    item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
    item.state = LVIS_SELECTED | LVIS_FOCUSED;
    SendMessageA(List(), LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
    SendMessageA(List(), LVM_SETSELECTIONMARK, 0, index);
}

// Subitems 1 and 2 are the path and actual-class columns.
void MainWindowTest::SelectRowWithoutText(int index) const {
    SelectRow(index);
    for (int subItem : {1, 2}) {
        LVITEMA item = {};
        item.iSubItem = subItem;
        item.pszText = const_cast<char*>("");
        SendMessageA(List(), LVM_SETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item));
    }
}

bool MainWindowTest::TimerWasRunning() const {
    // KillTimer succeeds only on a running timer, and it stops that timer as a side effect.
    return KillTimer(main_, kRefreshTimerId) != FALSE;
}

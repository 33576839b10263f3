// The Links dialog created from its real template over scratch registry keys
// and scratch folders: what its boxes show, and what processing does with
// the questions answered by the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "win/shared_resources.h"
#include "base/product.h"
#include "base/user_texts.h"
#include "link_test_support.h"
#include "links/links_dialog.h"
#include "links/shell_folder_discovery.h"
#include "links/shortcut_path.h"
#include "res/resource.h"
#include "support/formatted_text.h"

namespace {

// Appended to an AppData value to get a Quick Launch row's folder. For example, "C:\S\row4"
// becomes "C:\S\row4\Microsoft\Internet Explorer\Quick Launch". Unlike kSuffix in the discovery
// test, it starts with its own backslash.
constexpr char kQuickLaunchSuffix[] = "\\Microsoft\\Internet Explorer\\Quick Launch";
// A shortcut target that is not this program, used for every "link elsewhere" case.
constexpr char kElsewhere[] = "C:\\windows\\notepad.exe";

// The dialog's rows, top to bottom, and where each one's folder comes from.
struct RowInfo {
    // Control ID of the row's check box, passed to IsDlgButtonChecked, CheckDlgButton and
    // GetDlgItem.
    int box;
    const char* caption;
    // Picks which scratch key SetRow writes: true for the machine key, false for the user key.
    bool machineKey;
    const char* valueName;
    // True when the row's folder is the value plus kQuickLaunchSuffix rather than the value
    // itself.
    bool quickLaunch;
};
// Indexed in the same order as GetLinkLocation, so kRows[i] and location i describe one row.
const RowInfo kRows[kLinkLocationCount] = {
    {IDC_LINK_USER_DESKTOP, "User Desktop", false, "Desktop", false},
    {IDC_LINK_USER_START_MENU, "User Start Menu", false, "Start Menu", false},
    {IDC_LINK_USER_PROGRAMS, "User Start Menu -> Programs", false, "Programs", false},
    {IDC_LINK_USER_STARTUP, "User Start Menu -> Programs -> Startup", false, "Startup", false},
    {IDC_LINK_USER_QUICK_LAUNCH, "User Quick Launch", false, "AppData", true},
    {IDC_LINK_MACHINE_DESKTOP, "Machine Desktop", true, "Desktop", false},
    {IDC_LINK_MACHINE_START_MENU, "Machine Start Menu", true, "Start Menu", false},
    {IDC_LINK_MACHINE_PROGRAMS, "Machine Start Menu -> Programs", true, "Programs", false},
    {IDC_LINK_MACHINE_STARTUP, "Machine Start Menu -> Programs -> Startup", true, "Startup", false},
    {IDC_LINK_MACHINE_QUICK_LAUNCH, "Machine Quick Launch", true, "AppData", true},
    {IDC_LINK_COMMON_DESKTOP, "Common Desktop", true, "Common Desktop", false},
    {IDC_LINK_COMMON_START_MENU, "Common Start Menu", true, "Common Start Menu", false},
    {IDC_LINK_COMMON_PROGRAMS, "Common Start Menu -> Programs", true, "Common Programs", false},
    {IDC_LINK_COMMON_STARTUP, "Common Start Menu -> Programs -> Startup", true, "Common Startup",
     false},
    {IDC_LINK_COMMON_QUICK_LAUNCH, "Common Quick Launch", true, "Common AppData", true},
};

// Members are built in declaration order: COM, then the scratch folder, then keys_, and only then
// redirect_. So keys_ already exists when the constructor hands its keys to redirect_. Destruction
// runs the other way, ending the redirection before the keys are deleted.
class LinksDialogTest : public ::testing::Test {
protected:
    // Every dialog and discovery in these tests reads the scratch keys, not the shell's own.
    LinksDialogTest() : redirect_(keys_.User(), keys_.Machine()) {}

    void SetUp() override {
        SetUpProgramState();
        // Rows are global and survive a missing value or key, so each test starts from cleared
        // rows.
        ClearLinkLocations();
        exe_ = ExecutablePathForTest();
        // A visible popup that Answerer() activates briefly, so that reactivating the dialog is
        // seen as an activation.
        other_ = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        // The answerer goes first, before the windows it has watched are destroyed.
        answerer_.reset();
        if (dialog_) {
            DestroyWindow(dialog_);
        }
        DestroyWindow(other_);
        ClearLinkLocations();
    }

    // Gives a row a registry value and returns the folder the row stands
    // for, created unless told otherwise.
    std::string SetRow(int row, const std::string& value, bool create = true) {
        const RowInfo& info = kRows[row];
        keys_.SetText(info.machineKey ? keys_.Machine() : keys_.User(), info.valueName, value);
        // Quick Launch rows get the suffix here, matching what discovery builds from the same
        // value.
        std::string folder = info.quickLaunch ? value + kQuickLaunchSuffix : value;
        if (create) {
            // Creates the whole chain, which Quick Launch rows need because the suffix adds three
            // levels.
            MakeFolders(folder);
        }
        return folder;
    }
    std::string SetRowInScratch(int row) {
        // Each row gets its own "row<n>" subfolder, so no two rows ever share a shortcut file.
        return SetRow(row, scratch_.Path() + "\\row" + std::to_string(row));
    }

    HWND Open() {
        // Kept in dialog_ so TearDown destroys it; callers assert the handle is non-null.
        dialog_ = CreateLinksDialog(nullptr);
        return dialog_;
    }
    // A fresh answerer that already knows the dialog: the dialog becomes
    // active again each time a box it owns closes, and an answerer that had
    // not seen it would take it for a new box.
    BoxAnswerer& Answerer() {
        // Only one answerer is live at a time; the old one is dropped before the new one starts
        // watching.
        answerer_.reset();
        answerer_.reset(new BoxAnswerer);
        // The empty action is spent on the dialog. Moving activation to other_ and back makes the
        // answerer see it now, so later Press and Act calls line up with real message boxes.
        answerer_->Act([](HWND) {});
        SetActiveWindow(other_);
        SetActiveWindow(dialog_);
        // Lets the activation messages be handled before the test presses anything.
        PumpFor(10);
        return *answerer_;
    }
    // The message boxes seen, without the dialog's own activations.
    std::vector<SeenBox> Boxes() const {
        std::vector<SeenBox> boxes;
        for (const SeenBox& box : answerer_->Seen()) {
            // The dialog shows up again in Seen() each time it is reactivated, after Answerer()
            // and after each box closes, so it is dropped here.
            if (box.window != dialog_) {
                boxes.push_back(box);
            }
        }
        return boxes;
    }
    void Close() {
        DestroyWindow(dialog_);
        dialog_ = nullptr;
    }
    bool Checked(int row) const {
        return IsDlgButtonChecked(dialog_, kRows[row].box) == BST_CHECKED;
    }
    bool Enabled(int row) const { return IsWindowEnabled(GetDlgItem(dialog_, kRows[row].box)); }
    // BM_SETCHECK only changes the state; the dialog gets no BN_CLICKED, as if the user's click
    // had already been handled.
    void Check(int row, bool checked) {
        CheckDlgButton(dialog_, kRows[row].box, checked ? BST_CHECKED : BST_UNCHECKED);
    }
    void PressProcess() {
        // Sent, not posted, so this returns only after processing ends. Every box it raises has
        // already been answered and is in Boxes() by then.
        SendMessageA(dialog_, WM_COMMAND, MAKEWPARAM(IDC_LINKS_PROCESS, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog_, IDC_LINKS_PROCESS)));
    }
    // Process question: its text, its icon, and the dialog as its owner.
    ExpectedBox ProcessQuestion() const {
        return {kProcessLinksQuestion, BoxIcon::Question, dialog_};
    }
    ExpectedBox Complete() const { return {kLinksDoneText, BoxIcon::Information, dialog_}; }

    // Declared first so COM is up before and down after every other member.
    ComScope com_;
    ScratchFolder scratch_;
    ScratchShellKeys keys_;
    RedirectedShellFolders redirect_;
    std::string exe_;
    HWND dialog_ = nullptr;
    HWND other_ = nullptr;
    // Null until Answerer() is called; Boxes() must not run before that.
    std::unique_ptr<BoxAnswerer> answerer_;
};

TEST_F(LinksDialogTest, OpensWithTitleVersionAndEveryBoxDisabledWithoutFolders) {
    ASSERT_TRUE(Open());
    // The caption is the product title followed by a fixed " - Links - OSTREVIN".
    EXPECT_EQ(WindowText(dialog_), std::string(kProductTitle) + " - Links - OSTREVIN");
    EXPECT_EQ(WindowText(GetDlgItem(dialog_, IDC_LINKS_VERSION)), kProductTitle);
    for (int row = 0; row < kLinkLocationCount; ++row) {
        SCOPED_TRACE(kRows[row].caption);
        EXPECT_EQ(WindowText(GetDlgItem(dialog_, kRows[row].box)), kRows[row].caption);
        // With empty scratch keys no row has a folder, so all fifteen boxes start disabled and
        // clear.
        EXPECT_FALSE(Enabled(row));
        EXPECT_FALSE(Checked(row));
    }
    EXPECT_EQ(SendMessageA(dialog_, WM_CTLCOLORDLG, 0, 0),
              reinterpret_cast<LRESULT>(gShared.dialogBrush));
    // Labels and check boxes are drawn on the grey, without a box of their own.
    HDC dc = GetDC(dialog_);
    // A colour and mode the handler would not pick, so the checks below prove WM_CTLCOLORSTATIC
    // changed them.
    SetBkColor(dc, RGB(1, 2, 3));
    SetBkMode(dc, OPAQUE);
    EXPECT_EQ(SendMessageA(dialog_, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                           reinterpret_cast<LPARAM>(GetDlgItem(dialog_, kRows[0].box))),
              reinterpret_cast<LRESULT>(gShared.dialogBrush));
    // The handler sets the light grey background and transparent mode and returns the dialog
    // brush.
    EXPECT_EQ(GetBkColor(dc), RGB(192, 192, 192));
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    ReleaseDC(dialog_, dc);

    int bootupLabels = 0;
    bool icon = false;
    for (HWND child = GetWindow(dialog_, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // The comparison adds 1 for each child whose text is that label; exactly three are
        // expected.
        bootupLabels += WindowText(child) == "[Start at bootup]";
        // Looks for an icon static other than the version control that actually holds an icon.
        if ((GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
            GetDlgCtrlID(child) != IDC_LINKS_VERSION) {
            icon = icon || SendMessageA(child, STM_GETICON, 0, 0) != 0;
        }
    }
    EXPECT_EQ(bootupLabels, 3);
    EXPECT_TRUE(icon);
}

// Opened from the main window the dialog is centred over it, even while the
// main window is hidden; opened at first start it has no owner and stays
// where the template's centring puts it.
TEST_F(LinksDialogTest, CentredOverItsOwnerOnly) {
    // A hidden 600x500 owner at (40,60), so the test covers centring while the main window is not
    // shown.
    HWND owner = CreateWindowExA(0, "STATIC", "main", WS_POPUP, 40, 60, 600, 500, nullptr, nullptr,
                                 nullptr, nullptr);
    // One pass with the owner and one with no owner at all.
    for (HWND ownerWindow : {owner, static_cast<HWND>(nullptr)}) {
        SCOPED_TRACE(ownerWindow ? "owner" : "no owner");
        BoxAnswerer answerer;
        RECT placed = {};
        // Records where the modal dialog was put, then posts IDOK so ShowLinksDialog returns.
        answerer.Act([&](HWND dialog) {
            GetWindowRect(dialog, &placed);
            PostMessageA(dialog, WM_COMMAND, IDOK, 0);
        });
        ShowLinksDialog(ownerWindow);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].owner, ownerWindow);
        const LONG width = placed.right - placed.left;
        const LONG height = placed.bottom - placed.top;
        RECT workArea = {};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
        if (ownerWindow) {
            // The owner's centre is 40 + 600/2 = 340. A dialog 300 wide then gets left 340 - 150 =
            // 190, or the work area's left edge if that is larger.
            EXPECT_EQ(placed.left, std::max<LONG>(workArea.left, 40 + 300 - width / 2));
            EXPECT_EQ(placed.top, std::max<LONG>(workArea.top, 60 + 250 - height / 2));
        } else {
            const LONG centreX = (workArea.left + workArea.right) / 2;
            const LONG centreY = (workArea.top + workArea.bottom) / 2;
            // Integer halving of odd sizes can shift the centre by a pixel, hence the tolerance of
            // 2.
            EXPECT_NEAR(placed.left + width / 2, centreX, 2);
            EXPECT_NEAR(placed.top + height / 2, centreY, 2);
        }
    }
    DestroyWindow(owner);
}

// Each box follows its own row: only the row given a shortcut to this
// program shows checked.
TEST_F(LinksDialogTest, EveryBoxFollowsItsOwnRow) {
    for (int row = 0; row < kLinkLocationCount; ++row) {
        // Every row gets a folder first, so every box must be enabled in each pass.
        SetRowInScratch(row);
    }
    for (int row = 0; row < kLinkLocationCount; ++row) {
        SCOPED_TRACE(kRows[row].caption);
        std::string folder = scratch_.Path() + "\\row" + std::to_string(row);
        if (kRows[row].quickLaunch) {
            folder += kQuickLaunchSuffix;
        }
        // Exactly one shortcut to this program exists during each pass.
        WriteLink(ShortcutIn(folder), exe_);
        ASSERT_TRUE(Open());
        for (int other = 0; other < kLinkLocationCount; ++other) {
            EXPECT_TRUE(Enabled(other)) << kRows[other].caption;
            EXPECT_EQ(Checked(other), other == row) << kRows[other].caption;
        }
        Close();
        // Removed before the next pass, so only the next row's link is present then.
        DeleteFileA(ShortcutIn(folder).c_str());
    }
}

TEST_F(LinksDialogTest, BoxesShowWhatEachFolderHolds) {
    struct Case {
        const char* name;
        int row;
        bool enabled;
        bool checked;
    };
    const std::string desktop = SetRowInScratch(0);
    WriteLink(ShortcutIn(desktop), exe_);
    WriteLink(ShortcutIn(SetRowInScratch(1)), kElsewhere);
    SetRowInScratch(2);
    // row 3: no value at all
    SetRow(4, scratch_.Path() + "\\no such folder", false);
    // Row 5 (machine "Desktop") names an existing folder but as REG_EXPAND_SZ, which discovery
    // does not take, so the row stays disabled. The length includes the terminator.
    keys_.SetRaw(keys_.Machine(), "Desktop", REG_EXPAND_SZ, desktop.c_str(),
                 static_cast<DWORD>(desktop.size() + 1));
    // A file with the shortcut's name but no link content leaves the box enabled and clear.
    WriteFileBytes(ShortcutIn(SetRowInScratch(10)), "not a link");
    WriteLink(ShortcutIn(SetRowInScratch(14)), exe_);
    // The expected clear box shows that matching a target against this program's path tells case
    // apart.
    WriteLink(ShortcutIn(SetRowInScratch(13)), AsciiUpper(exe_));
    const Case cases[] = {
        {"link to this program", 0, true, true},
        {"link elsewhere", 1, true, false},
        {"empty folder", 2, true, false},
        {"no registry value", 3, false, false},
        {"folder does not exist", 4, false, false},
        {"REG_EXPAND_SZ value", 5, false, false},
        {"file of the name that is not a link", 10, true, false},
        {"link to this program in capitals", 13, true, false},
        {"quick launch with link to this program", 14, true, true},
    };
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Enabled(c.row), c.enabled);
        EXPECT_EQ(Checked(c.row), c.checked);
    }
}

TEST_F(LinksDialogTest, ProcessAnsweredNoChangesNothing) {
    const std::string elsewhere = ShortcutIn(SetRowInScratch(0));
    WriteLink(elsewhere, kElsewhere);
    const std::string empty = SetRowInScratch(1);
    ASSERT_TRUE(Open());
    // Checked with no link present, so answering No must create nothing here.
    Check(1, true);

    BoxAnswerer& answerer = Answerer();
    answerer.Press(IDNO);
    PressProcess();
    PumpFor(50);
    EXPECT_BOXES(Boxes(), {ProcessQuestion()}, "answered No");
    EXPECT_EQ(ReadLinkFields(elsewhere).target, kElsewhere);
    EXPECT_FALSE(FileExists(ShortcutIn(empty)));
    // After No there is no refresh, so the user's check remains.
    EXPECT_TRUE(Checked(1));
}

TEST_F(LinksDialogTest, ProcessMakesEveryFolderAgreeWithItsBox) {
    const std::string here = ShortcutIn(SetRowInScratch(0));
    // After processing, the existing link to this program must carry kProductTitle as its
    // description.
    WriteLink(here, exe_, "old description");
    const std::string elsewhere = ShortcutIn(SetRowInScratch(1));
    WriteLink(elsewhere, kElsewhere);
    const std::string created = ShortcutIn(SetRowInScratch(2));
    const std::string notALink = ShortcutIn(SetRowInScratch(3));
    // A plain file where the shortcut goes; the two boxes expected below show it is replaced
    // without a question.
    WriteFileBytes(notALink, "not a link");
    const std::string quickLaunch = ShortcutIn(SetRowInScratch(9));
    ASSERT_TRUE(Open());
    ASSERT_TRUE(Checked(0));
    ASSERT_FALSE(Checked(1));
    Check(2, true);
    Check(3, true);
    Check(9, true);

    BoxAnswerer& answerer = Answerer();
    answerer.Press(IDYES);
    bool refreshedBehindNotice = false;
    answerer.Act([&](HWND box) {
        // Runs on the completion notice, the second box. It checks that the boxes already show the
        // new files before the notice appears.
        refreshedBehindNotice = Checked(2) && Checked(3) && Checked(9) && !Checked(1);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    PressProcess();
    // Only the question and the notice appear, so deleting row 1's link to elsewhere asks nothing.
    EXPECT_BOXES(Boxes(), {ProcessQuestion(), Complete()}, "processed");
    EXPECT_TRUE(refreshedBehindNotice);

    EXPECT_EQ(ReadLinkFields(here).description, kProductTitle) << "rewritten";
    EXPECT_FALSE(FileExists(elsewhere)) << "unchecked box deletes";
    EXPECT_EQ(ReadLinkFields(created).target, exe_);
    EXPECT_EQ(ReadLinkFields(notALink).target, exe_);
    EXPECT_EQ(ReadLinkFields(quickLaunch).target, exe_);
    for (int row : {0, 2, 3, 9}) {
        EXPECT_TRUE(Checked(row)) << kRows[row].caption;
    }
}

// The question is owned by the dialog, so the dialog cannot be used (nor
// Process pressed again) while it is up.
TEST_F(LinksDialogTest, OverwriteQuestionKeepsTheDialogDisabledAndNoKeepsTheFile) {
    const std::string elsewhere = ShortcutIn(SetRowInScratch(6));
    WriteLink(elsewhere, kElsewhere);
    ASSERT_TRUE(Open());
    Check(6, true);

    BoxAnswerer& answerer = Answerer();
    // Yes to the process question; the Act below answers the overwrite question and the last Press
    // answers the notice.
    answerer.Press(IDYES);
    bool dialogEnabledDuringQuestion = true;
    answerer.Act([&](HWND box) {
        // The question is modal to the dialog, so the dialog must be disabled while it is shown.
        dialogEnabledDuringQuestion = IsWindowEnabled(dialog_) != FALSE;
        PostMessageA(box, WM_COMMAND, IDNO, 0);
    });
    answerer.Press(IDOK);
    PressProcess();
    EXPECT_BOXES(Boxes(),
                 {ProcessQuestion(),
                  {FormattedText(kOtherLinkQuestionFormat, elsewhere.c_str(), kElsewhere),
                   BoxIcon::Question, dialog_},
                  Complete()},
                 "overwrite refused");
    EXPECT_FALSE(dialogEnabledDuringQuestion);
    EXPECT_EQ(ReadLinkFields(elsewhere).target, kElsewhere);
    // The refreshed box follows the file, which still points elsewhere.
    EXPECT_FALSE(Checked(6));
}

// A folder that goes away between the refresh and the processing: both
// errors once, then the box is disabled and cleared, so the next processing
// is quiet.
TEST_F(LinksDialogTest, FolderThatVanishesIsReportedOnceThenCleared) {
    const std::string folder = SetRowInScratch(7);
    ASSERT_TRUE(Open());
    Check(7, true);
    // The folder disappears after the dialog has read it, so row 7 is still enabled and checked.
    RemoveTree(folder);

    BoxAnswerer& answerer = Answerer();
    // Yes, then OK for the folder warning, the creation error and the completion notice.
    answerer.Press(IDYES);
    answerer.Press(IDOK);
    answerer.Press(IDOK);
    answerer.Press(IDOK);
    PressProcess();
    EXPECT_BOXES(Boxes(),
                 {ProcessQuestion(),
                  {FormattedText(kNotAFolderFormat, folder.c_str()), BoxIcon::Warning, dialog_},
                  {kCreateLinkErrorText, BoxIcon::Warning, dialog_},
                  Complete()},
                 "first processing");
    EXPECT_FALSE(Enabled(7));
    EXPECT_FALSE(Checked(7));
    // Processing reports the missing folder but does not create it again.
    EXPECT_FALSE(FileExists(folder));

    BoxAnswerer& again = Answerer();
    // Row 7 is now disabled and clear, so only the question and the notice remain.
    again.Press(IDYES);
    again.Press(IDOK);
    PressProcess();
    EXPECT_BOXES(Boxes(), {ProcessQuestion(), Complete()}, "second processing");
}

// Refresh, creation and deletion address the same file whatever the folder's
// length; a shortcut path beyond MAX_PATH is refused.
TEST_F(LinksDialogTest, FoldersAtTheLengthCuts) {
    struct Case {
        int row;
        size_t length;
        bool created;
    };
    // 228 plus a backslash, the file name and a terminator exactly fills MAX_PATH.
    const size_t longest = MAX_PATH - 2 - (sizeof(kShortcutFileName) - 1);  // 228
    // Rows 0 to 2 fit and are created. Rows 3 (229 characters) and 5 (250) are refused with a
    // creation error each.
    const Case cases[] = {
        {0, 215, true},          {1, 216, true},  {2, longest, true},
        {3, longest + 1, false}, {5, 250, false},
    };
    // Each folder lives in its own scratch folder, so every length can be built exactly.
    ScratchFolder deep[5];
    std::string folders[5];
    for (int i = 0; i < 5; ++i) {
        folders[i] = deep[i].MakeFolderOfLength(cases[i].length);
        ASSERT_EQ(folders[i].size(), cases[i].length);
        SetRow(cases[i].row, folders[i]);
    }
    ASSERT_TRUE(Open());
    for (const Case& c : cases) {
        // Even folders too long for a shortcut are enabled; the refusal only comes at creation.
        EXPECT_TRUE(Enabled(c.row)) << c.length;
        Check(c.row, true);
    }
    BoxAnswerer& answerer = Answerer();
    answerer.Press(IDYES);
    answerer.Press(IDOK);  // Error creating link. (longest + 1)
    answerer.Press(IDOK);  // Error creating link. (250)
    answerer.Press(IDOK);
    PressProcess();
    EXPECT_BOXES(Boxes(),
                 {ProcessQuestion(),
                  {kCreateLinkErrorText, BoxIcon::Warning, dialog_},
                  {kCreateLinkErrorText, BoxIcon::Warning, dialog_},
                  Complete()},
                 "creation");
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("folder of " + std::to_string(cases[i].length) + " characters");
        EXPECT_EQ(FileExists(ShortcutIn(folders[i])), cases[i].created);
        // After the refresh following processing, the refused rows show unchecked.
        EXPECT_EQ(Checked(cases[i].row), cases[i].created);
    }

    // Unchecked again: deletion finds the very file creation made.
    Check(1, false);
    // The refused rows show unchecked now, so they ask nothing more.
    BoxAnswerer& again = Answerer();
    again.Press(IDYES);
    again.Press(IDOK);
    PressProcess();
    // Row 1 is deleted without a question, and rows 3 and 5 are now unchecked with no file, so
    // nothing else is asked.
    EXPECT_BOXES(Boxes(), {ProcessQuestion(), Complete()}, "deletion");
    EXPECT_FALSE(FileExists(ShortcutIn(folders[1])));
    // Row 0 stayed checked with its link, so processing left it alone.
    EXPECT_TRUE(FileExists(ShortcutIn(folders[0])));
    EXPECT_TRUE(Checked(0));
}

TEST_F(LinksDialogTest, RowGoneAtSecondOpeningKeepsItsOldFolderForDeletion) {
    // Row 11 reads the machine key's "Common Start Menu" value.
    const std::string folder = SetRowInScratch(11);
    ASSERT_TRUE(Open());
    Check(11, true);
    {
        BoxAnswerer& answerer = Answerer();
        answerer.Press(IDYES);
        answerer.Press(IDOK);
        PressProcess();
    }
    ASSERT_TRUE(FileExists(ShortcutIn(folder)));
    Close();

    // Removing the value disables the row at the next opening but leaves its old folder text in
    // place.
    keys_.Remove(keys_.Machine(), "Common Start Menu");
    ASSERT_TRUE(Open());
    EXPECT_FALSE(Enabled(11));
    EXPECT_FALSE(Checked(11));
    EXPECT_EQ(std::string(GetLinkLocation(11).folder), folder);

    BoxAnswerer& answerer = Answerer();
    answerer.Press(IDYES);
    answerer.Press(IDOK);
    // The disabled, clear box still leads processing to delete the shortcut in the kept folder.
    PressProcess();
    EXPECT_BOXES(Boxes(), {ProcessQuestion(), Complete()}, "second opening");
    EXPECT_FALSE(FileExists(ShortcutIn(folder)));
}

// WM_LINKS_REFRESH rereads the files but not the registry.
TEST_F(LinksDialogTest, RefreshRereadsFilesNotTheRegistry) {
    const std::string folder = SetRowInScratch(0);
    ASSERT_TRUE(Open());
    ASSERT_FALSE(Checked(0));

    // Written after opening; only the refresh below can reveal it.
    WriteLink(ShortcutIn(folder), exe_);
    SetRowInScratch(1);  // a new value: not seen until the dialog reopens
    // Sent, so the boxes are updated when the call returns.
    SendMessageA(dialog_, WM_LINKS_REFRESH, 0, 0);
    EXPECT_TRUE(Checked(0));
    // The registry is not reread on refresh, so row 1 stays disabled.
    EXPECT_FALSE(Enabled(1));

    DeleteFileA(ShortcutIn(folder).c_str());
    SendMessageA(dialog_, WM_LINKS_REFRESH, 0, 0);
    EXPECT_FALSE(Checked(0));
}

// The modal dialog as the program opens it: every way out ends it with 0
// and touches no file.
TEST_F(LinksDialogTest, ClosingWithoutProcessChangesNoFile) {
    const std::string elsewhere = ShortcutIn(SetRowInScratch(0));
    WriteLink(elsewhere, kElsewhere);
    const std::string here = ShortcutIn(SetRowInScratch(1));
    WriteLink(here, exe_);
    const std::string empty = SetRowInScratch(2);

    struct Way {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Way ways[] = {
        {"OK", WM_COMMAND, IDOK},
        {"Escape", WM_COMMAND, IDCANCEL},
        {"close box", WM_CLOSE, 0},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        BoxAnswerer answerer;
        bool sawBoxes = false;
        answerer.Act([&](HWND dialog) {
            // First checks the state read from the files: row 1 links here and row 0 links
            // elsewhere. Then it flips every box against the files before leaving, so any write
            // would show.
            sawBoxes = IsDlgButtonChecked(dialog, kRows[1].box) == BST_CHECKED &&
                       IsDlgButtonChecked(dialog, kRows[0].box) == BST_UNCHECKED;
            CheckDlgButton(dialog, kRows[0].box, BST_CHECKED);
            CheckDlgButton(dialog, kRows[1].box, BST_UNCHECKED);
            CheckDlgButton(dialog, kRows[2].box, BST_CHECKED);
            PostMessageA(dialog, way.message, way.wParam, 0);
        });
        // Each of the three ways out returns 0, not the command ID.
        INT_PTR result = ShowLinksDialog(nullptr);
        EXPECT_EQ(result, 0);
        ASSERT_EQ(answerer.Seen().size(), 1u);
        EXPECT_EQ(answerer.Seen()[0].caption, std::string(kProductTitle) + " - Links - OSTREVIN");
        EXPECT_TRUE(sawBoxes);
        EXPECT_EQ(ReadLinkFields(elsewhere).target, kElsewhere);
        EXPECT_EQ(ReadLinkFields(here).target, exe_);
        EXPECT_FALSE(FileExists(ShortcutIn(empty)));
    }
}

TEST_F(LinksDialogTest, ModalDialogProcessesAndEnds) {
    const std::string folder = SetRowInScratch(12);
    BoxAnswerer answerer;
    answerer.Act([&](HWND dialog) {
        CheckDlgButton(dialog, kRows[12].box, BST_CHECKED);
        // Posted with only the control ID and no control handle, as a plain command.
        PostMessageA(dialog, WM_COMMAND, IDC_LINKS_PROCESS, 0);
    });
    // Yes to the question; the Act below then handles the completion notice.
    answerer.Press(IDYES);
    HWND dialogWindow = nullptr;
    answerer.Act([&](HWND box) {
        // The notice's owner is the dialog, which the modal loop must also be told to end.
        dialogWindow = GetWindow(box, GW_OWNER);
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        // Queued after the notice's IDOK, so the notice closes first and the dialog ends after it.
        PostMessageA(dialogWindow, WM_COMMAND, IDOK, 0);
    });
    INT_PTR result = ShowLinksDialog(nullptr);
    EXPECT_EQ(result, 0);
    // The dialog itself, the question and the notice, in that order.
    ASSERT_EQ(answerer.Seen().size(), 3u);
    const HWND dialog = answerer.Seen()[0].window;
    EXPECT_BOX(answerer.Seen()[1], {kProcessLinksQuestion, BoxIcon::Question, dialog});
    EXPECT_BOX(answerer.Seen()[2], {kLinksDoneText, BoxIcon::Information, dialog});
    EXPECT_EQ(ReadLinkFields(ShortcutIn(folder)).target, exe_);
}

}  // namespace

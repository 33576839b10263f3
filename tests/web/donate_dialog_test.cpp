// The Donate dialog from its real template (106) with the real bitmap (108),
// in-process under Wine. The button's page is recorded, not opened.
#include "web/donate_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win/shared_resources.h"
#include "res/resource.h"
#include "support/box_answerer.h"
#include "tests/web/expected_web.h"
#include "tests/web/web_test_support.h"

namespace {

// The page is written straight into the folder TEMP names, so its full path is the scratch folder
// plus this suffix, which is what the recorder must report.
const std::string kPagePathSuffix = std::string("\\") + kExpectedPageFileName;

// WM_COMMAND identifiers the dialog received, in order; the address field's
// own focus notifications are left out.
std::vector<int> gCommands;
// The hook sees messages for every window of the thread, so only those sent to this dialog are
// recorded. It is null outside a dialog's life, so nothing is recorded before OpenModeless.
HWND gWatchedDialog = nullptr;

// A WH_CALLWNDPROC hook sees each message sent to a window of this thread before that window's
// procedure runs. It records WM_COMMAND by control id only, so a click and Enter on the button
// both show as IDC_DONATE_BUTTON.
LRESULT CALLBACK RecordCommands(int code, WPARAM wParam, LPARAM lParam) {
    const CWPSTRUCT* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    // The code is checked first: lParam points to a CWPSTRUCT only for HC_ACTION.
    if (code == HC_ACTION && sent->hwnd == gWatchedDialog && sent->message == WM_COMMAND &&
        LOWORD(sent->wParam) != IDC_DONATION_ADDRESS) {
        gCommands.push_back(LOWORD(sent->wParam));
    }
    // The call is passed on whatever was recorded, so other hooks on the thread still run.
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Handles what is queued the way a dialog's message loop does, so Enter and
// Escape go through the dialog manager.
void DrainDialogMessages(HWND dialog) {
    MSG msg;
    // A null window with PM_REMOVE takes every queued message of the thread. The loop runs until
    // the queue is empty, so messages posted while handling earlier ones are handled too.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // IsDialogMessageA gets the first chance. It consumes Enter and Escape and sends the
        // dialog IDOK, IDCANCEL or the focused button's id. Only what it leaves is translated and
        // dispatched.
        if (!IsDialogMessageA(dialog, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
}

void PressKey(HWND dialog, HWND control, WPARAM key) {
    // A TRUE lParam makes wParam a control handle rather than a next-or-previous flag. Focus moves
    // to exactly that control, as the dialog manager expects before a key.
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    // Key down and key up are posted, not sent, so they pass through the queue and
    // IsDialogMessageA as a real keystroke would.
    PostMessageA(control, WM_KEYDOWN, key, 1);
    PostMessageA(control, WM_KEYUP, key, 0xC0000001);
    DrainDialogMessages(dialog);
}

HBITMAP ButtonBitmap(HWND dialog) {
    // BM_GETIMAGE returns the image the button holds now, or null once the dialog has taken it
    // away.
    return reinterpret_cast<HBITMAP>(
        SendDlgItemMessageA(dialog, IDC_DONATE_BUTTON, BM_GETIMAGE, IMAGE_BITMAP, 0));
}

// GDI answers 0 for a handle that no longer names an object.
bool IsLiveBitmap(HBITMAP bitmap) {
    // A null handle short-circuits to false without asking GDI.
    return bitmap && GetObjectType(bitmap) == OBJ_BITMAP;
}

// Each test gets an owner window, TEMP pointed at a fresh scratch folder, and the command hook.
// Members are destroyed in reverse order, so scratch_ goes before recorder_ and savedVariables_.
class DonateDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        gShared.instance = GetModuleHandleA(nullptr);
        // A plain STATIC window is enough as owner; the modal test checks that the dialog names it
        // as its owner.
        owner_ = CreateWindowExA(0, "STATIC", "main", WS_OVERLAPPEDWINDOW, 100, 100, 400, 300,
                                 nullptr, nullptr, gShared.instance, nullptr);
        ASSERT_TRUE(owner_);
        // With TEMP set here, the page the button writes lands where the test can find it and read
        // it back.
        TempVariables::Set("TEMP", scratch_.Path().c_str());
        // The hook is bound to this thread only, which is the thread the dialogs run on.
        hook_ = SetWindowsHookExA(WH_CALLWNDPROC, RecordCommands, nullptr, GetCurrentThreadId());
        // gCommands is global and outlives each test, so it starts empty here.
        gCommands.clear();
    }
    void TearDown() override {
        UnhookWindowsHookEx(hook_);
        gWatchedDialog = nullptr;
        DestroyWindow(owner_);
    }

    HWND OpenModeless() {
        // A modeless dialog has no message loop of its own. gWatchedDialog is set before draining,
        // so commands sent during its first messages are recorded as well.
        HWND dialog = CreateDonateDialog(owner_);
        gWatchedDialog = dialog;
        DrainDialogMessages(dialog);
        return dialog;
    }

    TempVariables savedVariables_;
    OpenRecorder recorder_;
    ScratchFolder scratch_;
    HWND owner_ = nullptr;
    HHOOK hook_ = nullptr;
};

// The real modal run: what the user sees, and the close box as the only way out.
TEST_F(DonateDialogTest, ShowsTheSelectedAddressAndEndsOnCloseReleasingTheBitmap) {
    struct Seen {
        std::string title;
        std::string address;
        // The selection starts at 99 so that a failed EM_GETSEL cannot pass for a selection
        // starting at 0.
        DWORD selStart = 99;
        DWORD selEnd = 99;
        LONG editStyle = 0;
        HBITMAP bitmap = nullptr;
        BITMAP bitmapInfo = {};
    } seen;
    BoxAnswerer answerer;
    // The action runs on the dialog while ShowDonateDialog's modal loop is still going. Everything
    // is read here because the bitmap is gone once the dialog ends. Posting WM_CLOSE is the close
    // box path, and it ends the run.
    answerer.Act([&](HWND dialog) {
        seen.title = WindowText(dialog);
        HWND edit = GetDlgItem(dialog, IDC_DONATION_ADDRESS);
        seen.address = WindowText(edit);
        // EM_GETSEL writes the start and end through the pointers in wParam and lParam.
        SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&seen.selStart),
                     reinterpret_cast<LPARAM>(&seen.selEnd));
        seen.editStyle = GetWindowLongA(edit, GWL_STYLE);
        seen.bitmap = ButtonBitmap(dialog);
        // The size is read while the handle is still live; after the run the same handle must no
        // longer name a bitmap.
        GetObjectA(seen.bitmap, sizeof(seen.bitmapInfo), &seen.bitmapInfo);
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    });

    const INT_PTR result = ShowDonateDialog(owner_);

    EXPECT_EQ(result, 0);
    ASSERT_EQ(answerer.Seen().size(), 1u);
    EXPECT_EQ(answerer.Seen()[0].owner, owner_);
    EXPECT_EQ(seen.title, "Velloran_DEVORA v1.0.2.7 - Donate");
    EXPECT_EQ(seen.address, kExpectedDonation);
    EXPECT_EQ(seen.selStart, 0u);
    // A selection from 0 to the address length means the whole address is selected.
    EXPECT_EQ(seen.selEnd, strlen(kExpectedDonation));
    EXPECT_TRUE(seen.editStyle & ES_READONLY);
    EXPECT_TRUE(seen.editStyle & ES_NOHIDESEL);
    ASSERT_TRUE(seen.bitmap) << "the button shows the bitmap";
    EXPECT_EQ(seen.bitmapInfo.bmWidth, 62);
    EXPECT_EQ(seen.bitmapInfo.bmHeight, 31);
    EXPECT_FALSE(IsLiveBitmap(seen.bitmap)) << "closing deletes the bitmap";
    EXPECT_EQ(recorder_.Opened(), std::vector<std::string>{}) << "nothing opens by itself";
}

TEST_F(DonateDialogTest, AddressCannotBeEdited) {
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog);
    HWND edit = GetDlgItem(dialog, IDC_DONATION_ADDRESS);
    SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(edit), TRUE);
    // Typing, Delete and Backspace are all tried; a read-only edit ignores each of them, so the
    // text stays whole.
    PostMessageA(edit, WM_CHAR, 'x', 1);
    PostMessageA(edit, WM_KEYDOWN, VK_DELETE, 1);
    PostMessageA(edit, WM_CHAR, VK_BACK, 1);
    DrainDialogMessages(dialog);
    EXPECT_EQ(WindowText(edit), kExpectedDonation);
    // Closing a modeless dialog hides it but leaves the window, so it is still destroyed
    // afterwards.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    DestroyWindow(dialog);
}

TEST_F(DonateDialogTest, ButtonOpensTheReferringPageEachTimeAndTheDialogStays) {
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog);
    const std::string pagePath = scratch_.Path() + kPagePathSuffix;
    HWND button = GetDlgItem(dialog, IDC_DONATE_BUTTON);
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        // The page is removed before each press, so each press must write it again rather than
        // reuse the first file.
        DeleteFileA(pagePath.c_str());
        // BM_CLICK makes the button act as if clicked, sending the dialog a WM_COMMAND with
        // IDC_DONATE_BUTTON.
        SendMessageA(button, BM_CLICK, 0, 0);
        DrainDialogMessages(dialog);
        EXPECT_EQ(recorder_.Opened().size(), static_cast<size_t>(press));
        EXPECT_EQ(recorder_.Opened().back(), pagePath);
        // CRLF line ends are expected because the page is written in text mode, and the address
        // appears HTML-escaped.
        EXPECT_EQ(ReadFileBytes(pagePath), ExpectedPage(kExpectedDonationInPage, "\r\n"));
        EXPECT_TRUE(IsWindowVisible(dialog));
    }
    // There are exactly three commands, one per press; no IDOK or IDCANCEL slipped in.
    EXPECT_EQ(gCommands,
              (std::vector<int>{IDC_DONATE_BUTTON, IDC_DONATE_BUTTON, IDC_DONATE_BUTTON}));
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    DestroyWindow(dialog);
}

TEST_F(DonateDialogTest, EnterAndEscapeLeaveItOpen) {
    struct Case {
        const char* name;
        int focus;  // control that has the focus
        WPARAM key;
        int command;  // what the dialog manager sends
        size_t opens;
    };
    // Enter and Escape reach the dialog as IDOK and IDCANCEL and must be ignored. Only Enter on
    // the focused button counts as pressing it, and that opens the page once.
    const Case cases[] = {
        {"Escape in the address", IDC_DONATION_ADDRESS, VK_ESCAPE, IDCANCEL, 0},
        {"Enter in the address", IDC_DONATION_ADDRESS, VK_RETURN, IDOK, 0},
        {"Escape on the button", IDC_DONATE_BUTTON, VK_ESCAPE, IDCANCEL, 0},
        {"Enter on the button presses it", IDC_DONATE_BUTTON, VK_RETURN, IDC_DONATE_BUTTON, 1},
    };
    HWND dialog = OpenModeless();
    ASSERT_TRUE(dialog);
    // The handle is read once. It must stay live after every key, which shows that no key took the
    // close path.
    const HBITMAP bitmap = ButtonBitmap(dialog);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both the commands and the recorder are reset per case, so each expectation sees only
        // this keystroke.
        gCommands.clear();
        recorder_.Clear();
        PressKey(dialog, GetDlgItem(dialog, c.focus), c.key);
        EXPECT_EQ(gCommands, std::vector<int>{c.command}) << "the key reached the dialog";
        EXPECT_TRUE(IsWindowVisible(dialog)) << "still open";
        EXPECT_TRUE(IsLiveBitmap(bitmap)) << "bitmap kept";
        EXPECT_EQ(recorder_.Opened().size(), c.opens);
    }
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    DestroyWindow(dialog);
}

TEST_F(DonateDialogTest, EachDialogHoldsItsOwnBitmapUntilItCloses) {
    HWND first = OpenModeless();
    HWND second = OpenModeless();
    ASSERT_TRUE(first && second);
    const HBITMAP firstBitmap = ButtonBitmap(first);
    const HBITMAP secondBitmap = ButtonBitmap(second);
    ASSERT_TRUE(IsLiveBitmap(firstBitmap));
    ASSERT_TRUE(IsLiveBitmap(secondBitmap));
    EXPECT_NE(firstBitmap, secondBitmap);

    // WM_CLOSE is sent, not posted, so its effects can be checked on the next line.
    SendMessageA(first, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsLiveBitmap(firstBitmap));
    EXPECT_TRUE(IsLiveBitmap(secondBitmap)) << "the other dialog's bitmap stays";
    // Null here means the dialog took the image away from the button before deleting it.
    EXPECT_EQ(ButtonBitmap(first), nullptr) << "the button keeps no dead handle";
    EXPECT_FALSE(IsWindowVisible(first)) << "EndDialog hides it";
    DestroyWindow(first);

    // Destroyed without being closed, e.g. together with its owner.
    DestroyWindow(second);
    // Destroying the window without closing it first frees the bitmap as well.
    EXPECT_FALSE(IsLiveBitmap(secondBitmap));
}

}  // namespace

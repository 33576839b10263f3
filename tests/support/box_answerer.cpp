/*
 * Answers dialog-class windows on the test's thread. The constructor installs a WH_CBT hook and
 * publishes itself through gActive, and the hook hands each activated "#32770" window to
 * OnActivate. OnActivate records the window in seen_ and either posts a close command or moves the
 * next queued answer into pending_. A one-shot thread timer then runs pending answers from
 * RunPending, so answers run only while the thread pumps messages. Only the answerer constructed
 * last is reached, and none once that one is destroyed.
 */
#include "support/box_answerer.h"

namespace {

// The static hook and timer callbacks reach the answerer only through this pointer.
BoxAnswerer* gActive = nullptr;

bool IsDialogClass(HWND window) {
    char className[32] = {};
    GetClassNameA(window, className, sizeof(className));
    return lstrcmpA(className, "#32770") == 0;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, BoxIcon icon) {
    switch (icon) {
        case BoxIcon::None:
            return out << "no icon";
        case BoxIcon::Warning:
            return out << "warning";
        case BoxIcon::Information:
            return out << "information";
        case BoxIcon::Question:
            return out << "question";
        case BoxIcon::Error:
            return out << "error";
        case BoxIcon::Other:
            break;
    }
    return out << "another icon";
}

std::string WindowText(HWND window) {
    char text[4096] = {};
    if (window) {
        GetWindowTextA(window, text, sizeof(text));
    }
    return text;
}

BoxIcon MessageBoxIcon(HWND box) {
    // Walks direct children in z-order and decides on the first static control with SS_ICON style;
    // later children are never looked at.
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        char className[32] = {};
        GetClassNameA(child, className, sizeof(className));
        if (lstrcmpiA(className, "Static") != 0 ||
            (GetWindowLongA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) {
            continue;
        }
        // Compared by handle: LoadIconA with a null instance returns the system's shared stock
        // icon, so a box showing a stock icon holds the same handle; any other icon reads as
        // Other.
        HICON icon = reinterpret_cast<HICON>(SendMessageA(child, STM_GETICON, 0, 0));
        if (icon == LoadIconA(nullptr, IDI_WARNING))
            return BoxIcon::Warning;
        if (icon == LoadIconA(nullptr, IDI_INFORMATION))
            return BoxIcon::Information;
        if (icon == LoadIconA(nullptr, IDI_QUESTION))
            return BoxIcon::Question;
        if (icon == LoadIconA(nullptr, IDI_ERROR))
            return BoxIcon::Error;
        return BoxIcon::Other;
    }
    return BoxIcon::None;
}

void PumpFor(DWORD milliseconds) {
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        // Unsigned subtraction stays right across a GetTickCount wrap; e.g. start 1000, now 1300,
        // 500 ms asked: it waits at most 200 ms more.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= milliseconds) {
            return;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds - elapsed, QS_ALLINPUT);
    }
}

BoxAnswerer::BoxAnswerer() {
    hook_ = SetWindowsHookExA(WH_CBT, Hook, nullptr, GetCurrentThreadId());
    gActive = this;
}

BoxAnswerer::~BoxAnswerer() {
    UnhookWindowsHookEx(hook_);
    if (gActive == this) {
        gActive = nullptr;
    }
}

void BoxAnswerer::Press(int button) {
    answers_.push_back([button](HWND box) { PostMessageA(box, WM_COMMAND, button, 0); });
}

void BoxAnswerer::Act(std::function<void(HWND)> act) {
    answers_.push_back(std::move(act));
}

LRESULT CALLBACK BoxAnswerer::Hook(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE && gActive) {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (IsDialogClass(window)) {
            gActive->OnActivate(window);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void BoxAnswerer::OnActivate(HWND window) {
    // A box may be activated more than once (focus changes); answer it once.
    for (const SeenBox& box : seen_) {
        // A recorded handle counts only while it is still a window, so a handle reused by a later
        // box is answered anew.
        if (box.window == window && IsWindow(window)) {
            return;
        }
    }
    SeenBox box;
    box.window = window;
    box.owner = GetWindow(window, GW_OWNER);
    box.caption = WindowText(window);
    box.text = WindowText(GetDlgItem(window, 0xFFFF));
    box.icon = MessageBoxIcon(window);
    box.answered = !answers_.empty();
    seen_.push_back(box);
    if (answers_.empty()) {
        // Unexpected: close it by whichever way out it has.
        int button = GetDlgItem(window, IDCANCEL) ? IDCANCEL
                     : GetDlgItem(window, IDNO)   ? IDNO
                                                  : IDOK;
        PostMessageA(window, WM_COMMAND, button, 0);
        return;
    }
    // Activation can come in the middle of WM_INITDIALOG (a dialog that shows
    // itself while it initialises): act once its modal loop is running.
    pending_.push_back({window, std::move(answers_.front())});
    answers_.pop_front();
    // A timer with no window gets a fresh id and fires only when the thread pumps messages, e.g.
    // inside the box's modal loop.
    SetTimer(nullptr, 0, 1, RunPending);
}

void CALLBACK BoxAnswerer::RunPending(HWND, UINT, UINT_PTR id, DWORD) {
    // Killed first so each timer fires once; a later timer finds pending_ already emptied and does
    // nothing.
    KillTimer(nullptr, id);
    if (!gActive) {
        return;
    }
    std::vector<Pending> pending;
    // Swapped out first: an answer that opens another box re-enters OnActivate, which appends to
    // the fresh pending_, not the vector being iterated.
    pending.swap(gActive->pending_);
    for (Pending& p : pending) {
        if (IsWindow(p.window)) {
            p.act(p.window);
        }
    }
}

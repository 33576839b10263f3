#pragma once

// Answers the program's message boxes and modal dialogs from inside a test.
// A WH_CBT hook on the test's thread sees every "#32770" window as it is
// activated, records what it showed and runs the next queued answer. Boxes
// that arrive with no answer queued are recorded and closed with IDCANCEL
// (or IDNO / IDOK, whichever they have), so a test never hangs on one.

#include <windows.h>

#include <deque>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

enum class BoxIcon { None, Warning, Information, Question, Error, Other };
// Names the icon in test failures.
std::ostream& operator<<(std::ostream& out, BoxIcon icon);

struct SeenBox {
    HWND window;
    HWND owner;  // GetWindow(GW_OWNER) when activated
    std::string caption;
    std::string text;  // control 0xFFFF of a message box, empty for dialogs
    BoxIcon icon;
    bool answered;  // false when it had no queued answer
};

class BoxAnswerer {
public:
    BoxAnswerer();
    ~BoxAnswerer();
    BoxAnswerer(const BoxAnswerer&) = delete;
    BoxAnswerer& operator=(const BoxAnswerer&) = delete;

    // Presses a button (IDYES, IDNO, IDOK, ...) in the next box.
    void Press(int button);
    // Runs `act` on the next dialog once its modal loop runs (fill controls,
    // then post a command).
    void Act(std::function<void(HWND)> act);

    const std::vector<SeenBox>& Seen() const { return seen_; }
    size_t Unused() const { return answers_.size(); }
    void Clear() { seen_.clear(); }
    // The boxes seen so far, forgotten here: the next check sees only newer ones.
    std::vector<SeenBox> TakeSeen() {
        std::vector<SeenBox> seen;
        seen.swap(seen_);
        return seen;
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
    static void CALLBACK RunPending(HWND, UINT, UINT_PTR id, DWORD);
    void OnActivate(HWND window);

    struct Pending {
        HWND window;
        std::function<void(HWND)> act;
    };
    std::vector<Pending> pending_;

    HHOOK hook_;
    std::deque<std::function<void(HWND)>> answers_;
    std::vector<SeenBox> seen_;
};

// Text of a window, bounded.
std::string WindowText(HWND window);
// The icon a message box shows, compared with the system's stock icons.
BoxIcon MessageBoxIcon(HWND box);
// Pumps the thread's messages for about `milliseconds`, so posted messages
// and timers are handled. Uses MsgWaitForMultipleObjects: it blocks, it does
// not spin.
void PumpFor(DWORD milliseconds);

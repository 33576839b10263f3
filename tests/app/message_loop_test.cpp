// The main loop: PumpMessages empties the queue and reports WM_QUIT only after
// everything queued has been dispatched.
#include "app/message_loop.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<UINT>* gDispatched = nullptr;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (gDispatched && message >= WM_APP) {
        gDispatched->push_back(message);
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

class MessageLoopTest : public ::testing::Test {
protected:
    void SetUp() override {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = RecordingProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "DevoraLoopTest";
        RegisterClassA(&windowClass);
        window_ = CreateWindowExA(0, "DevoraLoopTest", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
        ASSERT_NE(window_, nullptr);
        // Start from an empty queue.
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        gDispatched = &dispatched_;
    }
    void TearDown() override {
        gDispatched = nullptr;
        DestroyWindow(window_);
    }

    HWND window_ = nullptr;
    std::vector<UINT> dispatched_;
};

TEST_F(MessageLoopTest, EmptyQueueKeepsRunning) {
    EXPECT_TRUE(PumpMessages());
}

TEST_F(MessageLoopTest, DispatchesEverythingQueuedAndKeepsRunningWithoutQuit) {
    for (UINT i = 0; i < 5; ++i) {
        PostMessageA(window_, WM_APP + 10 + i, 0, 0);
    }
    EXPECT_TRUE(PumpMessages());
    EXPECT_EQ(dispatched_,
              (std::vector<UINT>{WM_APP + 10, WM_APP + 11, WM_APP + 12, WM_APP + 13, WM_APP + 14}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "queue left non-empty";
}

TEST_F(MessageLoopTest, GoesOnPastQuitUntilTheQueueIsEmpty) {
    PostMessageA(window_, WM_APP + 1, 0, 0);
    // A quit posted in the middle of the queue, not by PostQuitMessage (which
    // the system always delivers last).
    PostMessageA(nullptr, WM_QUIT, 0, 0);
    PostMessageA(window_, WM_APP + 2, 0, 0);
    PostMessageA(window_, WM_APP + 3, 0, 0);
    EXPECT_FALSE(PumpMessages());
    EXPECT_EQ(dispatched_, (std::vector<UINT>{WM_APP + 1, WM_APP + 2, WM_APP + 3}));
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) << "queue left non-empty";
}

TEST_F(MessageLoopTest, LoopEndsAfterPostQuitMessageAndDispatchesWhatCameFirst) {
    PostMessageA(window_, WM_APP + 4, 0, 0);
    PostQuitMessage(0);
    // Returns only because the quit was dispatched; a hang here is the failure.
    RunMessageLoop();
    EXPECT_EQ(dispatched_, (std::vector<UINT>{WM_APP + 4}));
}

// How often the loop looked at the queue: taking a message, or only peeking
// at one it then takes with another look.
int gTaken = 0;
int gPeeked = 0;

LRESULT CALLBACK CountLooks(int code, WPARAM removal, LPARAM message) {
    if (code == HC_ACTION) {
        ++(removal == PM_REMOVE ? gTaken : gPeeked);
    }
    return CallNextHookEx(nullptr, code, removal, message);
}

// The loop runs once a second for as long as the program does, and each look
// at the queue is a round trip to the system (under Wine a request to the
// server, which wakes the thread): each message is looked at once, as it is
// taken.
TEST_F(MessageLoopTest, TakesEachMessageWithOneLook) {
    for (UINT i = 0; i < 5; ++i) {
        PostMessageA(window_, WM_APP + 20 + i, 0, 0);
    }
    PostQuitMessage(0);
    gTaken = gPeeked = 0;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, CountLooks, nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    RunMessageLoop();
    UnhookWindowsHookEx(hook);
    EXPECT_EQ(dispatched_.size(), 5u);
    EXPECT_EQ(gPeeked, 0) << "messages peeked at before being taken";
    EXPECT_GE(gTaken, 5);
}

// A timer procedure is CALLBACK (stdcall in the x86 build), which a lambda
// cannot be.
VOID CALLBACK PostQuitOnTick(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
}

TEST_F(MessageLoopTest, LoopBlocksUntilATimerPostsTheQuit) {
    // The loop sleeps while the queue is empty; a timer tick must wake it.
    const UINT_PTR timer = SetTimer(window_, 7, 50, PostQuitOnTick);
    ASSERT_NE(timer, 0u);
    const DWORD start = GetTickCount();
    RunMessageLoop();
    KillTimer(window_, 7);
    EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace

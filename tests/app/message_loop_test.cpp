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

// A timer procedure is CALLBACK (stdcall in the x86 build), which a lambda
// cannot be.
VOID CALLBACK PostQuitOnTick(HWND, UINT, UINT_PTR, DWORD) {
    PostQuitMessage(0);
}

TEST_F(MessageLoopTest, LoopBlocksUntilATimerPostsTheQuit) {
    // The loop sleeps in WaitMessage; a timer tick must wake it.
    const UINT_PTR timer = SetTimer(window_, 7, 50, PostQuitOnTick);
    ASSERT_NE(timer, 0u);
    const DWORD start = GetTickCount();
    RunMessageLoop();
    KillTimer(window_, 7);
    EXPECT_LT(GetTickCount() - start, 5000u);
}

}  // namespace

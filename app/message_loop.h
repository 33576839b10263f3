#pragma once

// Dispatches every message in the thread's queue. Returns false once WM_QUIT
// was among them; it still empties the queue first.
bool PumpMessages();

// Blocks in WaitMessage between batches; returns after WM_QUIT was dispatched.
void RunMessageLoop();

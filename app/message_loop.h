#pragma once

// Dispatches every message in the thread's queue without waiting. Returns
// false once WM_QUIT was among them; it still empties the queue first.
bool PumpMessages();

// Sleeps while the queue is empty and dispatches every message as it comes;
// returns once WM_QUIT was dispatched and the queue behind it emptied.
void RunMessageLoop();

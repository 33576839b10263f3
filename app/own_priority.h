#pragma once

// The program runs with a time-critical thread in a realtime process, so it
// can still act when the programs it manages hog the machine. Each failure is
// reported in a warning box and the run goes on.
void RaiseOwnPriority();
// Back to a normal thread in a normal process, before the backups are written.
void RestoreOwnPriority();

#pragma once

// Hands a file or web address to the user's default handler. Tests replace
// the opener to see what would have been opened without starting a browser.

using TargetOpener = void (*)(const char* target);

// The shell's default verb on `target`; its failure is not reported: the
// user sees that nothing opened and can use the address shown elsewhere.
void OpenWithShell(const char* target);

// Opens `target` with the current opener (OpenWithShell unless replaced).
void OpenTarget(const char* target);
// Replaces the opener (null restores OpenWithShell); returns the previous one.
TargetOpener SetTargetOpener(TargetOpener opener);

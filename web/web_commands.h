#pragma once

#include <windows.h>

// Writes the referring page for `address` into the temporary folder and opens
// it; opens the address itself when no page can be written.
void OpenViaReferringPage(const char* address);

// Command 40019: asks (no owner), then opens the update-check address.
void RunUpdateCheck();
// Command 40021: asks (owner: the main window), then opens the software page.
void RunVisitSite(HWND mainWindow);

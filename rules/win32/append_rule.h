#pragma once

#include <windows.h>

// Shown instead of writing a Rule that no reader would ever see.
constexpr char kRuleHiddenByEndOfFileMarkText[] =
    "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'.\n\nIt holds text after an "
    "end-of-file mark (Ctrl-Z); a Rule added behind it would never be read. The Rule was NOT "
    "recorded.";

// Appends the Rule "path, class" to the DataFile of the current folder. Both
// texts are trimmed in place; an empty one writes nothing. Failures are shown
// in a box owned by `owner`; a failed write leaves the file as it was.
void AppendRule(HWND owner, char* path, char* className);

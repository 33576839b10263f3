#pragma once

#include <windows.h>

// Appends the Rule "path, class" to the DataFile of the current folder. Both
// texts are trimmed in place; an empty one writes nothing. Failures are shown
// in a box owned by `owner`; a failed write leaves the file as it was.
void AppendRule(HWND owner, char* path, char* className);

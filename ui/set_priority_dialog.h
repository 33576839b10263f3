#pragma once

#include <windows.h>

// The Set Priority dialog (template 111), modal over `owner`: shows `path` and
// the seven priority classes with `actualClass` (a display name, or anything
// else for none) preselected; OK appends the Rule. A null `path` means no row
// was selected: the dialog says so and closes by itself.
//
// Returns 1 when a Rule was handed to AppendRule, 0 when cancelled or without
// a path, -1 when the dialog could not be made.
INT_PTR AskForRule(HWND owner, const char* path, const char* actualClass);

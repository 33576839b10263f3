#pragma once

#include <windows.h>

// Whether the path of the process a Rule is asked for can be written into the
// DataFile, which holds ANSI text.
enum class RulePath {
    Storable,
    NotInCodePage,  // characters the ANSI code page lacks: shown as '?'
};

// The Set Priority dialog (template 111), modal over `owner`: shows `path` and
// the seven priority classes with `actualClass` (a display name, or anything
// else for none) preselected; OK appends the Rule. A null `path` means no row
// was selected: the dialog says so and closes by itself. A path the DataFile
// cannot hold gets a warning over `owner` instead of the dialog.
//
// Returns 1 when a Rule was handed to AppendRule, 0 when cancelled, without a
// path or with a path the DataFile cannot hold, -1 when the dialog could not
// be made.
INT_PTR AskForRule(HWND owner, const char* path, const char* actualClass, RulePath rulePath);

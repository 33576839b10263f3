#pragma once

#include <windows.h>

// Dialog procedure of template 111: shows the path of the row selected in the
// owner's process list and the seven priority classes, the row's actual class
// preselected; OK appends the Rule. Ends with 1 when a Rule was handed to
// AppendRule, 0 when cancelled or when no row was selected.
INT_PTR CALLBACK SetPriorityDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

#include "ui/set_priority_dialog.h"

#include "win/shared_resources.h"
#include "win/dialog_window.h"
#include "win/message_box.h"
#include "res/resource.h"
#include "rules/win32/append_rule.h"
#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "base/text_helpers.h"
#include "base/user_texts.h"

namespace {

// Selects the path's text once the dialog manager has set the focus.
constexpr UINT WM_SELECT_PATH_TEXT = WM_APP + 3;

// What the dialog was opened for; lives in AskForRule's frame.
struct RuleRequest {
    const char* path;
    const char* actualClass;
};

void OnInitDialog(HWND dialog, const RuleRequest& request) {
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(&request));
    SetupDialogWindow(dialog, "Set Priority - OSTREVIN", true, SW_SHOWNORMAL);

    HWND choice = GetDlgItem(dialog, IDC_PRIORITY_CHOICE);
    for (const PriorityClassEntry& entry : kPriorityClassTable) {
        SendMessageA(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.displayName));
    }

    if (request.path) {
        SetDlgItemTextA(dialog, IDC_PROCESS_PATH, request.path);
    } else {
        ShowMessage(dialog, kNoSelectionText, MB_ICONWARNING);
        // Closes once the dialog's own loop runs: EndDialog is not for
        // WM_INITDIALOG.
        PostMessageA(dialog, WM_CLOSE, 0, 0);
    }
    if (request.actualClass) {
        // "UNKNOWN" finds nothing and leaves the choice empty.
        const LRESULT index = SendMessageA(choice, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                           reinterpret_cast<LPARAM>(request.actualClass));
        if (index != CB_ERR) {
            SendMessageA(choice, CB_SETCURSEL, index, 0);
        }
    }
    // Selecting now would be undone when the dialog manager sets the focus.
    PostMessageA(dialog, WM_SELECT_PATH_TEXT, 0, 0);
}

void OnOk(HWND dialog) {
    const RuleRequest* request =
        reinterpret_cast<const RuleRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
    char path[kLineLength] = "";
    char choice[kLineLength];
    // The Rule gets the path as the system reports it, not the edit's text:
    // the edit capitalises every letter (é to É), while the readers compare
    // with ASCII letters capitalised only, so a Rule from the edit would
    // never match a path with accented letters.
    if (request && request->path) {
        lstrcpynA(path, request->path, sizeof(path));
    }
    GetDlgItemTextA(dialog, IDC_PRIORITY_CHOICE, choice, sizeof(choice));
    TrimWhitespace(choice);
    if (choice[0] == '\0') {
        ShowMessage(dialog, kChoosePriorityText, MB_ICONWARNING);
        return;
    }
    const PriorityClassEntry* entry = FindClassByText(choice);
    if (!entry) {
        ShowMessage(dialog, kUnknownPriorityClassText, MB_ICONWARNING);
        return;
    }
    char className[sizeof(entry->canonicalName)];
    lstrcpynA(className, entry->canonicalName, sizeof(className));
    AppendRule(dialog, path, className);
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK SetPriorityDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInitDialog(dialog, *reinterpret_cast<const RuleRequest*>(lParam));
            return FALSE;
        case WM_SELECT_PATH_TEXT:
            PostMessageA(GetDlgItem(dialog, IDC_PROCESS_PATH), EM_SETSEL, 0, kLineLength);
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK:
                    OnOk(dialog);
                    break;
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    break;
                default:
                    break;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return FALSE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
            return GreyDialogColour(message, wParam);
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR AskForRule(HWND owner, const char* path, const char* actualClass, RulePath rulePath) {
    // A Rule written with the '?' the list shows would name every program
    // whose path the code page writes the same way, and never this one.
    if (path && rulePath == RulePath::NotInCodePage) {
        ShowMessage(owner, kPathNotInCodePageText, MB_ICONWARNING);
        return 0;
    }
    RuleRequest request = {path, actualClass};
    return DialogBoxParamA(gShared.instance, MAKEINTRESOURCEA(IDD_SET_PRIORITY), owner,
                           SetPriorityDialogProc, reinterpret_cast<LPARAM>(&request));
}

#include "links/links_dialog.h"

#include <shlwapi.h>

#include "win/shared_resources.h"
#include "win/dialog_window.h"
#include "win/message_box.h"
#include "win/wait_cursor.h"
#include "base/product.h"
#include "base/user_texts.h"
#include "links/shell_folder_discovery.h"
#include "links/shortcut_operations.h"
#include "links/shortcut_path.h"
#include "res/resource.h"

namespace {

// The check box of each LinkLocation row, top to bottom.
constexpr int kLinkBoxes[] = {
    IDC_LINK_USER_DESKTOP,         IDC_LINK_USER_START_MENU,   IDC_LINK_USER_PROGRAMS,
    IDC_LINK_USER_STARTUP,         IDC_LINK_USER_QUICK_LAUNCH, IDC_LINK_MACHINE_DESKTOP,
    IDC_LINK_MACHINE_START_MENU,   IDC_LINK_MACHINE_PROGRAMS,  IDC_LINK_MACHINE_STARTUP,
    IDC_LINK_MACHINE_QUICK_LAUNCH, IDC_LINK_COMMON_DESKTOP,    IDC_LINK_COMMON_START_MENU,
    IDC_LINK_COMMON_PROGRAMS,      IDC_LINK_COMMON_STARTUP,    IDC_LINK_COMMON_QUICK_LAUNCH,
};
static_assert(sizeof(kLinkBoxes) / sizeof(kLinkBoxes[0]) == kLinkLocationCount,
              "one box per LinkLocation");

// Each box says whether its folder holds a shortcut to this very program. A
// box that cannot be used is shown unchecked as well: its folder cannot hold
// the shortcut, and a checked box the user cannot clear would repeat the
// same errors at every processing.
void RefreshLinkStates(HWND dialog) {
    WaitCursor wait;
    for (int row = 0; row < kLinkLocationCount; ++row) {
        const LinkLocation& location = GetLinkLocation(row);
        HWND box = GetDlgItem(dialog, kLinkBoxes[row]);
        bool usable = location.available && PathIsDirectoryA(location.folder);
        EnableWindow(box, usable);
        UINT state = BST_UNCHECKED;
        if (usable) {
            char shortcutPath[kShortcutPathSize];
            BuildShortcutPath(location.folder, shortcutPath, sizeof(shortcutPath));
            state = ShortcutPointsHere(shortcutPath) ? BST_CHECKED : BST_UNCHECKED;
        }
        CheckDlgButton(dialog, kLinkBoxes[row], state);
    }
}

// Makes every folder agree with its box. Rows that are unavailable still get
// a deletion: their folder is the one last seen, and an empty one is ignored.
void ProcessLinks(HWND dialog) {
    if (ShowMessage(dialog, kProcessLinksQuestion, MB_YESNO | MB_ICONQUESTION) != IDYES) {
        return;
    }
    {
        WaitCursor wait;
        for (int row = 0; row < kLinkLocationCount; ++row) {
            const char* folder = GetLinkLocation(row).folder;
            if (IsDlgButtonChecked(dialog, kLinkBoxes[row]) == BST_CHECKED) {
                CreateShortcut(dialog, folder);
            } else {
                DeleteShortcut(folder);
            }
        }
    }
    // Queued, so the boxes change behind the notice below.
    PostMessageA(dialog, WM_LINKS_REFRESH, 0, 0);
    ShowMessage(dialog, kLinksDoneText, MB_OK | MB_ICONINFORMATION);
}

INT_PTR CALLBACK LinksDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            SetupDialogWindow(dialog, "Links - OSTREVIN", true, SW_SHOWNORMAL);
            SetDlgItemTextA(dialog, IDC_LINKS_VERSION, kProductTitle);
            ShellFolderDiscovery();
            // Sent, not posted: the boxes are right before the dialog shows.
            SendMessageA(dialog, WM_LINKS_REFRESH, 0, 0);
            return FALSE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_LINKS_PROCESS:
                    ProcessLinks(dialog);
                    break;
                case IDOK:
                case IDCANCEL:
                    EndDialog(dialog, 0);
                    break;
            }
            return FALSE;
        case WM_CLOSE:
        case WM_DESTROY:
            EndDialog(dialog, 0);
            return FALSE;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORDLG:
            return GreyDialogColour(message, wParam);
        case WM_LINKS_REFRESH:
            RefreshLinkStates(dialog);
            return FALSE;
    }
    return FALSE;
}

}  // namespace

INT_PTR ShowLinksDialog(HWND owner) {
    return DialogBoxParamA(gShared.instance, MAKEINTRESOURCEA(IDD_LINKS), owner, LinksDialogProc,
                           0);
}

HWND CreateLinksDialog(HWND owner) {
    HWND dialog = CreateDialogParamA(gShared.instance, MAKEINTRESOURCEA(IDD_LINKS), owner,
                                     LinksDialogProc, 0);
    ShowWindow(dialog, SW_SHOW);
    return dialog;
}

#include "web/donate_dialog.h"

#include <cstring>

#include "win/shared_resources.h"
#include "win/dialog_window.h"
#include "win/screen_dpi.h"
#include "res/resource.h"
#include "web/site_addresses.h"
#include "web/web_commands.h"

namespace {

// Each open dialog keeps its own button picture in DWLP_USER.
HBITMAP DialogBitmap(HWND dialog) {
    return reinterpret_cast<HBITMAP>(GetWindowLongPtrA(dialog, DWLP_USER));
}

void ReleaseDialogBitmap(HWND dialog) {
    HBITMAP bitmap = DialogBitmap(dialog);
    if (!bitmap) {
        return;
    }
    // The button does not own the picture: take it off before deleting it,
    // so the button never paints a dead handle.
    SendDlgItemMessageA(dialog, IDC_DONATE_BUTTON, BM_SETIMAGE, IMAGE_BITMAP, 0);
    DeleteObject(bitmap);
    SetWindowLongPtrA(dialog, DWLP_USER, 0);
}

// The picture is drawn for 96 dpi; the button around it grows with the
// dialog's text, so the picture grows with it. Should the copy fail, the
// picture stays as drawn.
HBITMAP ScaledToScreen(HWND dialog, HBITMAP bitmap) {
    BITMAP size = {};
    if (!bitmap || !GetObjectA(bitmap, sizeof(size), &size)) {
        return bitmap;
    }
    const int width = ScaledFrom96Dpi(dialog, size.bmWidth);
    const int height = ScaledFrom96Dpi(dialog, size.bmHeight);
    if (width == size.bmWidth && height == size.bmHeight) {
        return bitmap;
    }
    HANDLE scaled = CopyImage(bitmap, IMAGE_BITMAP, width, height, LR_COPYDELETEORG);
    return scaled ? static_cast<HBITMAP>(scaled) : bitmap;
}

void InitDonateDialog(HWND dialog) {
    SetupDialogWindow(dialog, "Donate", true, SW_SHOWNORMAL);

    HBITMAP bitmap = static_cast<HBITMAP>(LoadImageA(gShared.instance, MAKEINTRESOURCEA(IDB_DONATE),
                                                     IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    bitmap = ScaledToScreen(dialog, bitmap);
    SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(bitmap));

    // Read-only and selected, so the user can copy the address into a
    // browser of their choice; ES_NOHIDESEL keeps the selection visible.
    char address[kAddressSize];
    BuildDonationAddress(address);
    SetDlgItemTextA(dialog, IDC_DONATION_ADDRESS, address);
    SendDlgItemMessageA(dialog, IDC_DONATION_ADDRESS, EM_SETSEL, 0,
                        static_cast<LPARAM>(strlen(address)));

    SendDlgItemMessageA(dialog, IDC_DONATE_BUTTON, BM_SETIMAGE, IMAGE_BITMAP,
                        reinterpret_cast<LPARAM>(bitmap));
}

void OpenDonationPage() {
    char address[kAddressSize];
    BuildDonationAddress(address);
    OpenViaReferringPage(address);
}

// Every message returns FALSE: WM_INITDIALOG leaves the focus to the dialog
// manager, and Enter and Escape (IDOK, IDCANCEL) are deliberately left
// unanswered, so only the close box or Alt+F4 ends the dialog.
INT_PTR CALLBACK DonateDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            InitDonateDialog(dialog);
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDC_DONATE_BUTTON) {
                OpenDonationPage();
            }
            return FALSE;
        case WM_CLOSE:
            ReleaseDialogBitmap(dialog);
            EndDialog(dialog, 0);
            return FALSE;
        case WM_DESTROY:
            // Destroyed without being closed (its owner went first): the
            // picture must not outlive it either.
            ReleaseDialogBitmap(dialog);
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

INT_PTR ShowDonateDialog(HWND owner) {
    return DialogBoxParamA(gShared.instance, MAKEINTRESOURCEA(IDD_DONATE), owner, DonateDialogProc,
                           0);
}

HWND CreateDonateDialog(HWND owner) {
    return CreateDialogParamA(gShared.instance, MAKEINTRESOURCEA(IDD_DONATE), owner,
                              DonateDialogProc, 0);
}

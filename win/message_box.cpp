/*
 * Every message box goes through here, captioned with the product title.
 */
#include "win/message_box.h"

#include "base/product.h"

int ShowMessage(HWND owner, const char* text, UINT flags) {
    return MessageBoxA(owner, text, kProductTitle, flags);
}

/*
 * Shows a standard message box captioned with the product title.
 */
#include "app/message_box.h"

#include "app/product.h"

int ShowMessage(HWND owner, const char* text, UINT flags) {
    return MessageBoxA(owner, text, kProductTitle, flags);
}

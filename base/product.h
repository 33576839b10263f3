#pragma once

// The product title names the program everywhere: window titles, message box
// captions, the tray tip, the acceptance sentence, the referring page's name,
// the update-check address and the shortcut's description.
constexpr char kProductTitle[] = "Velloran_DEVORA v1.0.2.7";

#pragma once

#include <windows.h>

// Rewrites the DataFile with one Rule per path and without NULL or invalid
// Rules, through the DataSwap. Quiet runs show only the "errors corrected"
// notice.
void CompressAndRepairDataFile(HWND owner, bool quiet);

/*
 * Keeps one process-wide opener pointer that OpenTarget calls and SetTargetOpener swaps; it starts
 * as the shell opener, so callers need no setup call before opening anything.
 */
#include "web/target_opener.h"

#include <windows.h>
#include <shellapi.h>

namespace {

TargetOpener gOpener = OpenWithShell;

}  // namespace

void OpenWithShell(const char* target) {
    ShellExecuteA(nullptr, nullptr, target, nullptr, nullptr, SW_SHOWNORMAL);
}

void OpenTarget(const char* target) {
    gOpener(target);
}

TargetOpener SetTargetOpener(TargetOpener opener) {
    TargetOpener previous = gOpener;
    gOpener = opener ? opener : OpenWithShell;
    return previous;
}

/*
 * Shows what appending a Rule to the DataFile came to, in a warning box owned by `owner`; an open
 * failure and a write failure share one text.
 */
#include "rules/win32/append_rule.h"

#include "win/message_box.h"
#include "base/user_texts.h"
#include "rules/data_file.h"
#include "rules/rule_appender.h"

void AppendRule(HWND owner, char* path, char* className) {
    switch (AppendRuleToFile(kDataFileName, path, className)) {
        case AppendResult::OpenFailed:
        case AppendResult::WriteFailed:
            ShowMessage(owner, kAppendFailedText, MB_OK | MB_ICONWARNING);
            break;
        case AppendResult::HiddenByEndOfFileMark:
            ShowMessage(owner, kRuleHiddenByEndOfFileMarkText, MB_OK | MB_ICONWARNING);
            break;
        // A text left empty by trimming shows nothing, just as a written Rule does.
        case AppendResult::NothingToWrite:
        case AppendResult::Written:
            break;
    }
}

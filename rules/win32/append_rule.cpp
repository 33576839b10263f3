#include "rules/win32/append_rule.h"

#include "win/message_box.h"
#include "rules/data_file.h"
#include "rules/rule_appender.h"

void AppendRule(HWND owner, char* path, char* className) {
    AppendResult result = AppendRuleToFile(kDataFileName, path, className);
    if (result == AppendResult::OpenFailed || result == AppendResult::WriteFailed) {
        ShowMessage(owner, "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'.",
                    MB_OK | MB_ICONWARNING);
    }
}

#include "rules/rule_appender.h"

#include <string>

#include "rules/text_file.h"
#include "base/short_hold.h"
#include "base/text_helpers.h"

namespace {

// One try. `held`: it failed because another program has the file open for
// the moment.
AppendResult AppendOnce(const char* fileName, const char* path, const char* className, bool* held) {
    const TextScan scan = ScanTextFile(fileName);
    if (scan.held) {
        *held = true;
        return AppendResult::OpenFailed;
    }
    if (scan.textAfterMark) {
        return AppendResult::HiddenByEndOfFileMark;
    }
    if (scan.firstMark >= 0 && !TruncateFileTo(fileName, scan.firstMark)) {
        // Behind the mark the Rule would be invisible; the file could not be
        // changed at all, as when it cannot be opened.
        *held = ShortHoldRefusedOpen();
        return AppendResult::OpenFailed;
    }
    // A Ctrl-Z followed by nothing but blanks and line ends hides nothing
    // but would hide the new Rule: it went above. A hand-edited file often
    // lacks the line end after its last line; without one the new path would
    // be glued onto that line.
    std::string rule;
    if (scan.size > 0 && scan.lastByteBeforeMark != '\n' && scan.lastByteBeforeMark != -1) {
        rule += "\r\n";
    }
    // One write for both lines: a kill between two writes would leave a path
    // without its class and shift the pairing of every later Rule.
    rule += path;
    rule += "\r\n";
    rule += className;
    rule += "\r\n";
    switch (AppendBytesDurably(fileName, rule)) {
        case AppendOutcome::Appended:
            return AppendResult::Written;
        case AppendOutcome::Held:
            *held = true;
            return AppendResult::OpenFailed;
        case AppendOutcome::OpenFailed:
            return AppendResult::OpenFailed;
        case AppendOutcome::WriteFailed:
            break;
    }
    return AppendResult::WriteFailed;
}

}  // namespace

AppendResult AppendRuleToFile(const char* fileName, char* path, char* className) {
    TrimWhitespace(path);
    TrimWhitespace(className);
    if (path[0] == '\0' || className[0] == '\0') {
        return AppendResult::NothingToWrite;
    }
    // Another program may have the file open for a moment (a virus scanner,
    // the search indexer, a cloud client, a Compress & Repair of another
    // copy): the whole append is tried again, the look at the file's last
    // bytes included, so that the Rule goes where the file as it is then
    // needs it.
    for (int tries = 1;; ++tries) {
        bool held = false;
        const AppendResult result = AppendOnce(fileName, path, className, &held);
        if (!held || tries >= kShortHoldTries) {
            return result;
        }
        WaitForShortHold();
    }
}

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
    // A hand-edited file often lacks the line end after its last line;
    // without one the new path would be glued onto that line. A byte-order
    // mark alone is no line: the path follows it directly.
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
    // Everything is allocated by now: a failure above changed nothing.
    if (scan.firstMark >= 0 && !TruncateFileTo(fileName, scan.firstMark)) {
        // Behind the mark the Rule would be invisible; the file could not be
        // changed at all, as when it cannot be opened.
        *held = ShortHoldRefusedOpen();
        return AppendResult::OpenFailed;
    }
    // A Ctrl-Z followed by nothing but blanks and line ends hid nothing but
    // would have hidden the new Rule: it went above.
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

// Another program may have the file open for a moment (a virus scanner, the
// search indexer, a cloud client, a Compress & Repair of another copy): the
// whole append is tried again, the look at the file's last bytes included, so
// that the Rule goes where the file as it is then needs it.
AppendResult AppendWaitingOutShortHolds(const char* fileName, const char* path,
                                        const char* className) {
    for (int tries = 1;; ++tries) {
        bool held = false;
        const AppendResult result = AppendOnce(fileName, path, className, &held);
        if (!held || tries >= kShortHoldTries) {
            return result;
        }
        WaitForShortHold();
    }
}

}  // namespace

AppendResult AppendRuleToFile(const char* fileName, char* path, char* className) {
    TrimWhitespace(path);
    TrimWhitespace(className);
    if (path[0] == '\0' || className[0] == '\0') {
        return AppendResult::NothingToWrite;
    }
    // AppendRule runs inside the Set Priority dialog's procedure: no
    // exception (short of memory, or any other) may go past it. The Rule was
    // not written, and the user is told so.
    try {
        return AppendWaitingOutShortHolds(fileName, path, className);
    } catch (...) {
        return AppendResult::WriteFailed;
    }
}

#include "rules/rule_appender.h"

#include <cstdio>

#include "rules/data_file.h"
#include "rules/text_file.h"
#include "base/text_helpers.h"

AppendResult AppendRuleToFile(const char* fileName, char* path, char* className) {
    TrimWhitespace(path);
    TrimWhitespace(className);
    if (path[0] == '\0' || className[0] == '\0') {
        return AppendResult::NothingToWrite;
    }
    FILE* file = OpenTextFile(fileName, "a+t");
    if (!file) {
        return AppendResult::OpenFailed;
    }
    int64_t lengthBefore = FileSizeOf(fileName);
    // A hand-edited file often lacks the line end after its last line; without
    // one the new path would be glued onto that line.
    int lastByte = lengthBefore > 0 ? LastByteOf(fileName) : '\n';
    bool written = true;
    if (lastByte != '\n') {
        written = fputs("\n", file) >= 0;
    }
    written = written && fputs(path, file) >= 0 && fputs("\n", file) >= 0 &&
              fputs(className, file) >= 0 && fputs("\n", file) >= 0;
    written = fflush(file) == 0 && written && !ferror(file);
    written = fclose(file) == 0 && written;
    if (written) {
        return AppendResult::Written;
    }
    if (lengthBefore >= 0) {
        TruncateFileTo(fileName, lengthBefore);
    }
    return AppendResult::WriteFailed;
}

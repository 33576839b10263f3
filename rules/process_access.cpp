/*
 * Non-virtual path helpers built on the virtual queries: the main module's path is tried first,
 * the image's is the fallback, and only an exact path is handed on for Rules.
 */
#include "rules/process_access.h"

#include <cstring>

PathForm ProcessAccess::QueryProcessPath(ProcessHandle process, char* path, uint32_t length) {
    path[0] = '\0';
    if (!process) {
        return PathForm::Unreadable;
    }
    PathForm form = QueryModulePath(process, path, length);
    if (form == PathForm::Unreadable) {
        form = QueryImagePath(process, path, length);
    }
    if (form == PathForm::Unreadable) {
        path[0] = '\0';
    }
    // Terminates even a truncated path; `length` must be at least 1.
    path[length - 1] = '\0';
    return form;
}

uint32_t ProcessAccess::QueryModuleFileName(ProcessHandle process, char* path, uint32_t length) {
    if (QueryProcessPath(process, path, length) != PathForm::Exact) {
        path[0] = '\0';
        return 0;
    }
    return static_cast<uint32_t>(strlen(path));
}

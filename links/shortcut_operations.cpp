#include "links/shortcut_operations.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstdio>
#include <cstring>

#include "win/message_box.h"
#include "base/product.h"
#include "base/user_texts.h"
#include "win/com_ptr.h"
#include "links/shortcut_path.h"
#include "win/executable_path.h"
#include "win/scoped_handles.h"

namespace {

// The shell-link object and its file interface. Members are destroyed in
// reverse order, so the file interface is released first.
struct ShortcutObject {
    ComPtr<IShellLinkA> link;
    ComPtr<IPersistFile> file;

    bool Create() {
        return SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                          IID_IShellLinkA, link.Receive())) &&
               SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.Receive()));
    }
};

void ToWide(const char* path, WCHAR* wide, int wideCount) {
    if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, wideCount) == 0) {
        wide[0] = L'\0';
    }
}

bool FolderOfPathExists(const char* path) {
    char folder[kShortcutPathSize];
    lstrcpynA(folder, path, sizeof(folder));
    PathRemoveFileSpecA(folder);
    return PathIsDirectoryA(folder) != FALSE;
}

bool FileExists(const char* path) {
    const ScopedHandle file(CreateFileA(path, 0, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    return file.Valid();
}

// The opening the three queries share: the folder and the file exist and the
// shell loads the file as a link.
bool LoadShortcut(const char* shortcutPath, ShortcutObject& shortcut) {
    if (!FolderOfPathExists(shortcutPath) || !FileExists(shortcutPath) || !shortcut.Create()) {
        return false;
    }
    WCHAR widePath[kShortcutPathSize];
    ToWide(shortcutPath, widePath, kShortcutPathSize);
    return SUCCEEDED(shortcut.file->Load(widePath, STGM_READ));
}

// S_FALSE (a link to something that is not a file) names no target.
bool GetTarget(ShortcutObject& shortcut, char* target) {
    char path[kShortcutPathSize] = {};
    if (shortcut.link->GetPath(path, sizeof(path), nullptr, 0) != S_OK || path[0] == '\0') {
        return false;
    }
    lstrcpynA(target, path, kShortcutPathSize);
    return true;
}

// Whether an existing shortcut may be replaced: a link to this program is
// rewritten silently, anything else only when the user says so.
bool MayReplace(HWND owner, const char* shortcutPath, const char* executablePath) {
    if (!ShortcutLoads(shortcutPath)) {
        return true;  // nothing there, or not a link: nothing to lose
    }
    char target[kShortcutPathSize];
    char question[2 * kShortcutPathSize + 128];
    if (!ReadShortcutTarget(shortcutPath, target)) {
        snprintf(question, sizeof(question), kUnreadableLinkQuestionFormat, shortcutPath);
    } else if (strcmp(executablePath, target) != 0) {
        snprintf(question, sizeof(question), kOtherLinkQuestionFormat, shortcutPath, target);
    } else {
        return true;
    }
    return ShowMessage(owner, question, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

bool SaveShortcut(const char* shortcutPath, const char* executablePath) {
    // The file functions the program uses cannot reach a longer path, so a
    // shortcut there could never be checked or deleted again.
    if (strlen(shortcutPath) >= MAX_PATH) {
        return false;
    }
    char workingDirectory[kShortcutPathSize];
    WorkingDirectoryOf(executablePath, workingDirectory, sizeof(workingDirectory));

    ShortcutObject shortcut;
    if (!shortcut.Create() || FAILED(shortcut.link->SetPath(executablePath)) ||
        FAILED(shortcut.link->SetWorkingDirectory(workingDirectory)) ||
        FAILED(shortcut.link->SetIconLocation(executablePath, 0)) ||
        FAILED(shortcut.link->SetDescription(kProductTitle))) {
        return false;
    }
    WCHAR widePath[kShortcutPathSize];
    ToWide(shortcutPath, widePath, kShortcutPathSize);
    return SUCCEEDED(shortcut.file->Save(widePath, TRUE));
}

}  // namespace

bool ShortcutLoads(const char* shortcutPath) {
    ShortcutObject shortcut;
    return LoadShortcut(shortcutPath, shortcut);
}

bool ReadShortcutTarget(const char* shortcutPath, char* target) {
    ShortcutObject shortcut;
    return LoadShortcut(shortcutPath, shortcut) && GetTarget(shortcut, target);
}

bool ShortcutPointsHere(const char* shortcutPath) {
    char executablePath[kShortcutPathSize];
    ReadExecutablePath(executablePath, sizeof(executablePath));
    char target[kShortcutPathSize];
    return ReadShortcutTarget(shortcutPath, target) && strcmp(executablePath, target) == 0;
}

void CreateShortcut(HWND owner, const char* folder) {
    if (folder[0] == '\0') {
        return;
    }
    // Saving will fail too and say so; this names the folder at fault.
    if (!PathIsDirectoryA(folder)) {
        char text[kShortcutPathSize + 64];
        snprintf(text, sizeof(text), kNotAFolderFormat, folder);
        ShowMessage(owner, text, MB_OK | MB_ICONEXCLAMATION);
    }
    char shortcutPath[kShortcutPathSize];
    BuildShortcutPath(folder, shortcutPath, sizeof(shortcutPath));
    char executablePath[kShortcutPathSize];
    ReadExecutablePath(executablePath, sizeof(executablePath));

    if (!MayReplace(owner, shortcutPath, executablePath)) {
        return;
    }
    if (!SaveShortcut(shortcutPath, executablePath)) {
        ShowMessage(owner, kCreateLinkErrorText, MB_OK | MB_ICONEXCLAMATION);
    }
}

void DeleteShortcut(const char* folder) {
    if (folder[0] == '\0' || !PathIsDirectoryA(folder)) {
        return;
    }
    char shortcutPath[kShortcutPathSize];
    BuildShortcutPath(folder, shortcutPath, sizeof(shortcutPath));
    DeleteFileA(shortcutPath);
}

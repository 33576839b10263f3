#include "ui/main_commands.h"

#include <shellapi.h>

#include <cwchar>

#include "win/shared_resources.h"
#include "win/message_box.h"
#include "links/links_dialog.h"
#include "res/resource.h"
#include "rules/win32/compress_repair.h"
#include "rules/data_file.h"
#include "rules/process_access.h"
#include "rules/win32/enforcement.h"
#include "base/user_texts.h"
#include "ui/process_list.h"
#include "ui/refresh_cycle.h"
#include "ui/set_priority_dialog.h"
#include "web/donate_dialog.h"
#include "web/target_opener.h"
#include "web/web_commands.h"

namespace {

constexpr size_t kFullPathLength = 4096;
// "/select," and a quoted path: the longest a row holds (1039 bytes of the
// code page, each one unit at the most), or a path read in UTF-16 (1039
// units).
constexpr size_t kSelectParametersLength = 1068;

void LaunchExplorer(const wchar_t* program, const wchar_t* parameters) {
    ShellExecuteW(nullptr, nullptr, program, parameters, nullptr, SW_SHOWNORMAL);
}

FileBrowserLauncher gFileBrowserLauncher = LaunchExplorer;

// Opens the file browser on the file's folder with the file selected. In
// UTF-16 throughout: a path the ANSI code page cannot write reaches it whole.
void ShowInFileBrowser(const wchar_t* path) {
    // By its full path: a bare name is looked for in the current folder
    // before the Windows folder, and a program of that name left beside the
    // DataFile would be started in its place, with this program's rights.
    wchar_t program[kFullPathLength];
    wchar_t parameters[kSelectParametersLength];
    if (FileBrowserProgramPath(program, kFullPathLength) &&
        FormatSelectInFolderParameters(path, parameters, kSelectParametersLength)) {
        gFileBrowserLauncher(program, parameters);
    }
}

void ExploreSelectedProcess(HWND mainWindow) {
    HWND list = GetDlgItem(mainWindow, IDC_PROCESS_LIST);
    char path[kLineLength] = "";
    if (!GetSelectedPath(list, path, sizeof(path))) {
        ShowMessage(mainWindow, kNoSelectionText, MB_ICONWARNING);
        return;
    }
    wchar_t wide[kProcessPathLength];
    if (SelectedPathNotInCodePage(list)) {
        // The row shows '?' where the code page lacks a character: the path
        // is read again from the process. Ended since the list was filled,
        // the row's path can no longer be had.
        if (!GetSelectedWidePath(list, wide, kProcessPathLength)) {
            ShowMessage(mainWindow, kNoSelectionText, MB_ICONWARNING);
            return;
        }
    } else if (MultiByteToWideChar(CP_ACP, 0, path, -1, wide, kProcessPathLength) == 0) {
        return;
    }
    ShowInFileBrowser(wide);
}

// The tray menu is used while the list is hidden: it shows the program's own
// executable, read in UTF-16 as its folder may be named in any language.
void ExploreProgramFolder() {
    wchar_t path[kFullPathLength];
    const DWORD length = GetModuleFileNameW(nullptr, path, kFullPathLength);
    if (length == 0 || length >= kFullPathLength) {
        return;
    }
    ShowInFileBrowser(path);
}

// The file the program reads and writes, wherever the program itself lies.
void EditDataFile() {
    char path[kFullPathLength];
    if (DataFileFullPath(path, sizeof(path))) {
        OpenTarget(path);
    }
}

void RunSetPriorityCommand(HWND mainWindow) {
    // -1 (the dialog could not be made) counts as a change too: a cycle costs
    // little and shows the list as it is.
    if (AskForRuleForSelectedRow(mainWindow) != 0) {
        RefreshCycle(mainWindow);
    }
}

void RunEmergencyCommand(HWND mainWindow) {
    for (size_t i = 0; i < sizeof(kEmergencyQuestions) / sizeof(kEmergencyQuestions[0]); ++i) {
        if (i > 0) {
            // A short pause, so a double-click on Yes cannot answer two
            // questions at once.
            Sleep(100);
        }
        if (ShowMessage(mainWindow, kEmergencyQuestions[i], MB_YESNO | MB_ICONQUESTION) != IDYES) {
            return;
        }
    }
    EmergencyLowerAll();
    // The lowered classes stay until the user asks for the Rules again.
    RefreshCycleSuspendingRules(mainWindow);
    ShowMessage(mainWindow, kEmergencyDoneText, MB_ICONINFORMATION);
}

}  // namespace

INT_PTR AskForRuleForSelectedRow(HWND mainWindow) {
    HWND list = GetDlgItem(mainWindow, IDC_PROCESS_LIST);
    char path[kLineLength] = "";
    char actualClass[kLineLength] = "";
    const bool selected = GetSelectedPath(list, path, sizeof(path));
    const bool classRead = GetSelectedActualPriority(list, actualClass, sizeof(actualClass));
    const RulePath rulePath =
        SelectedPathNotInCodePage(list) ? RulePath::NotInCodePage : RulePath::Storable;
    return AskForRule(mainWindow, selected ? path : nullptr, classRead ? actualClass : nullptr,
                      rulePath);
}

bool FileBrowserProgramPath(wchar_t* path, size_t count) {
    wchar_t folder[MAX_PATH];
    const UINT length = GetWindowsDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) {
        return false;
    }
    // A root folder such as C:\ already ends in its backslash.
    const wchar_t* separator = folder[length - 1] == L'\\' ? L"" : L"\\";
    const int written = std::swprintf(path, count, L"%ls%lsExplorer.exe", folder, separator);
    return written > 0 && static_cast<size_t>(written) < count;
}

FileBrowserLauncher SetFileBrowserLauncher(FileBrowserLauncher launcher) {
    FileBrowserLauncher previous = gFileBrowserLauncher;
    gFileBrowserLauncher = launcher ? launcher : LaunchExplorer;
    return previous;
}

bool FormatSelectInFolderParameters(const wchar_t* path, wchar_t* parameters, size_t count) {
    const int length = std::swprintf(parameters, count, L"/select,\"%ls\"", path);
    return length > 0 && static_cast<size_t>(length) < count;
}

bool DataFileFullPath(char* path, size_t size) {
    const DWORD length = GetFullPathNameA(kDataFileName, static_cast<DWORD>(size), path, nullptr);
    return length > 0 && length < size;
}

void RunMainCommand(HWND mainWindow, WORD command) {
    switch (command) {
        case ID_EXIT:
            PostQuitMessage(0);
            break;
        case ID_EDIT_DATAFILE:
            EditDataFile();
            break;
        case ID_COMPRESS_REPAIR:
            CompressAndRepairDataFile(mainWindow, false);
            break;
        case ID_REFRESH:
            RefreshCycle(mainWindow);
            break;
        case ID_SET_PRIORITY:
            RunSetPriorityCommand(mainWindow);
            break;
        case ID_HELP:
            ShowMessage(mainWindow, kHelpText, MB_ICONINFORMATION);
            break;
        case ID_EXPLORE_SELECTED:
            ExploreSelectedProcess(mainWindow);
            break;
        case ID_EXPLORE_PROGRAM_FOLDER:
            ExploreProgramFolder();
            break;
        case ID_LINKS:
            ShowLinksDialog(mainWindow);
            break;
        case ID_EMERGENCY:
            RunEmergencyCommand(mainWindow);
            break;
        case ID_UPDATE_CHECK:
            RunUpdateCheck();
            break;
        case ID_DONATE:
            ShowDonateDialog(mainWindow);
            break;
        case ID_VISIT_SITE:
            RunVisitSite(mainWindow);
            break;
        default:
            break;
    }
}

// Cost of one process-list refresh against the number of Rules: the one-pass
// requested column (Rules read once, rows matched by path in a map) beside
// the row-by-row fill it replaces (one LVM_GETITEMTEXTA per row per Rule).
// Windows build; run under Wine:
//   wine build/win/bench/bench_process_list.exe
#include <windows.h>
#include <commctrl.h>
#include <psapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "win/common_controls.h"
#include "win/shared_resources.h"
#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "base/text_helpers.h"
#include "res/resource.h"
#include "support/scratch_folder.h"
#include "ui/process_list.h"
#include "bench/win_clock.h"

namespace {

INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) {
    return FALSE;
}

// Paths of the running processes, for Rules that match rows.
std::vector<std::string> RunningPaths() {
    std::vector<std::string> paths;
    DWORD ids[4096];
    DWORD bytes = 0;
    if (!EnumProcesses(ids, sizeof(ids), &bytes)) {
        return paths;
    }
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, ids[i]);
        char path[kLineLength] = {};
        if (process && GetModuleFileNameExA(process, nullptr, path, sizeof(path))) {
            paths.push_back(path);
        }
        if (process) {
            CloseHandle(process);
        }
    }
    return paths;
}

// Every tenth Rule names a running program; the rest name programs that are
// not running, as a long-used DataFile does.
void WriteDataFile(int rules, const std::vector<std::string>& running) {
    FILE* file = OpenTextFile(kDataFileName, "w+t");
    for (int i = 0; i < rules; ++i) {
        if (i % 10 == 0 && !running.empty()) {
            fprintf(file, "%s\nHIGH_PRIORITY_CLASS\n", running[i / 10 % running.size()].c_str());
        } else {
            fprintf(file, "C:\\Program Files\\Tool %d\\tool%d.exe\nIDLE_PRIORITY_CLASS\n", i, i);
        }
    }
    fclose(file);
}

// The row-by-row fill: for every Rule, every row's path is read back from the
// control and compared.
void FillRowByRow(HWND list) {
    FILE* file = OpenTextFile(kDataFileName, "rt");
    if (!file) {
        return;
    }
    char path[kLineLength];
    char className[kLineLength];
    char scratch[kLineLength];
    while (NextPathLine(file, path)) {
        NextNonEmptyLine(file, className);
        if (className[0] == '\0') {
            break;
        }
        const int rows = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        for (int row = rows - 1; row >= 0; --row) {
            LVITEMA item = {};
            item.iSubItem = 1;
            item.pszText = scratch;
            item.cchTextMax = sizeof(scratch);
            SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
            TrimWhitespace(scratch);
            ToUpperInPlace(scratch);
            if (strcmp(scratch, path) == 0) {
                LVITEMA text = {};
                text.iSubItem = 3;
                text.pszText = className;
                SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&text));
            }
        }
    }
    fclose(file);
}

}  // namespace

int main() {
    gShared.instance = GetModuleHandleA(nullptr);
    InitCommonControlsFromSystem();
    CurrentScratchFolder folder;  // the DataFile goes there

    HWND dialog = CreateDialogParamA(gShared.instance, MAKEINTRESOURCEA(IDD_MAIN), nullptr,
                                     PlainDialogProc, 0);
    SetupProcessListColumns(dialog);
    HWND list = GetDlgItem(dialog, IDC_PROCESS_LIST);
    const std::vector<std::string> running = RunningPaths();
    printf("%zu running processes with a readable path\n", running.size());
    printf("%8s %18s %22s\n", "Rules", "refresh (ms)", "row-by-row fill (ms)");

    const int kRounds = 5;
    for (int rules : {0, 100, 1000, 10000}) {
        WriteDataFile(rules, running);
        double refresh = 0;
        double rowByRow = 0;
        for (int round = 0; round < kRounds; ++round) {
            double start = NowMs();
            RefreshProcessList(dialog);
            refresh += NowMs() - start;
            start = NowMs();
            FillRowByRow(list);
            rowByRow += NowMs() - start;
        }
        printf("%8d %18.1f %22.1f\n", rules, refresh / kRounds, rowByRow / kRounds);
    }
    printf(
        "(refresh: the whole list, processes and Rules; row-by-row: the requested column alone;\n"
        " means of %d rounds)\n",
        kRounds);

    DestroyWindow(dialog);
    return 0;
}

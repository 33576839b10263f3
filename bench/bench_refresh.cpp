// The cost of a Refresh (an enforcement pass and a list rebuild, one refresh
// cycle) against the least work any refresh must do, side by side in one run
// on real helper processes: read the DataFile once (fopen "rt", fgets with a
// 1040-byte buffer to the end), EnumProcesses, and for each process
// OpenProcess, GetModuleFileNameExA, GetPriorityClass, CloseHandle.
// Also Compress & Repair against the least work it needs: read the DataFile
// once and write the same result once.
// Windows build; run under Wine (scripts/bench.sh does):
//   wine build/win/bench/bench_refresh.exe [helpers]
#include <windows.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/enforcement_pass.h"
#include "rules/process_table.h"
#include "rules/win32/win32_process_access.h"
#include "ui/process_list.h"
#include "rules/win32/compress_repair.h"
#include "support/helper_process.h"
#include "ui/main_dialog.h"
#include "ui/refresh_cycle.h"
#include "win/shared_resources.h"
#include "bench/win_clock.h"

namespace {

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every tenth Rule names a helper (a class every other helper asks for, so
// enforcement has work on its first pass); the rest name programs that are
// not running, as a long-used DataFile does.
void WriteDataFile(int rules, const std::vector<std::string>& helpers) {
    FILE* file = fopen(kDataFileName, "wt");
    for (int i = 0; i < rules; ++i) {
        if (i % 10 == 0) {
            const size_t helper = static_cast<size_t>(i / 10) % helpers.size();
            fprintf(file, "%s\n%s\n", helpers[helper].c_str(),
                    helper % 2 ? "HIGH_PRIORITY_CLASS" : "NORMAL_PRIORITY_CLASS");
        } else {
            fprintf(file, "C:\\Program Files\\Tool %d\\tool%d.exe\nIDLE_PRIORITY_CLASS\n", i, i);
        }
    }
    fclose(file);
}

volatile size_t gSink;

class QuietHost : public EnforcementHost {
public:
    void ShowCorruptNotice() override {}
};

void LeastRefreshWork() {
    size_t touched = 0;
    FILE* file = fopen(kDataFileName, "rt");
    if (file) {
        char line[kLineLength];
        while (fgets(line, sizeof(line), file)) {
            touched += static_cast<unsigned char>(line[0]);
        }
        fclose(file);
    }
    DWORD ids[4096];
    DWORD bytes = 0;
    EnumProcesses(ids, sizeof(ids), &bytes);
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        HANDLE process = OpenProcess(0x1F0FFF, FALSE, ids[i]);
        char path[kLineLength];
        touched += GetModuleFileNameExA(process, nullptr, path, sizeof(path));
        touched += GetPriorityClass(process);
        CloseHandle(process);
    }
    gSink = touched;
}

// What a refresh with every path known still asks of each process.
void LeastKnownPathWork() {
    DWORD ids[4096];
    DWORD bytes = 0;
    EnumProcesses(ids, sizeof(ids), &bytes);
    size_t touched = 0;
    for (DWORD i = 0; i < bytes / sizeof(DWORD); ++i) {
        HANDLE process = OpenProcess(0x1F0FFF, FALSE, ids[i]);
        FILETIME times[4];
        touched += GetProcessTimes(process, &times[0], &times[1], &times[2], &times[3]);
        touched += GetPriorityClass(process);
        CloseHandle(process);
    }
    gSink = touched;
}

std::string ReadAll(const char* name) {
    std::string content;
    FILE* file = fopen(name, "rb");
    char buffer[65536];
    size_t got;
    while (file && (got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        content.append(buffer, got);
    }
    if (file) {
        fclose(file);
    }
    return content;
}

// Read the DataFile once in text mode, write the given result once.
void LeastCompactionWork(const std::string& result) {
    FILE* in = fopen(kDataFileName, "rt");
    char line[kLineLength];
    size_t touched = 0;
    while (in && fgets(line, sizeof(line), in)) {
        touched += static_cast<unsigned char>(line[0]);
    }
    if (in) {
        fclose(in);
    }
    FILE* out = fopen("least-compaction.txt", "wb");
    fwrite(result.data(), 1, result.size(), out);
    fclose(out);
    gSink = touched;
}

// A DataFile of `rules` Rules over a tenth as many paths, so compaction has
// duplicates to fold.
void WriteCompactionFile(int rules) {
    FILE* file = fopen(kDataFileName, "wt");
    for (int i = 0; i < rules; ++i) {
        fprintf(file, "C:\\Program Files\\Tool %d\\tool%d.exe\n%s\n", i % (rules / 10 + 1),
                i % (rules / 10 + 1), i % 3 ? "IDLE_PRIORITY_CLASS" : "HIGH_PRIORITY_CLASS");
    }
    fclose(file);
}

}  // namespace

int main(int argc, char** argv) {
    const int helperCount = argc > 1 ? atoi(argv[1]) : 40;
    gShared.instance = GetModuleHandleA(nullptr);
    CreateSharedResources();
    gShared.priorityImageList = CreatePriorityImageList();

    char folder[MAX_PATH];
    GetTempPathA(sizeof(folder), folder);
    lstrcatA(folder, "devora_bench_refresh");
    CreateDirectoryA(folder, nullptr);
    SetCurrentDirectoryA(folder);

    std::vector<std::unique_ptr<HelperProcess>> helpers;
    std::vector<std::string> helperPaths;
    for (int i = 0; i < helperCount; ++i) {
        char path[MAX_PATH];
        snprintf(path, sizeof(path), "%s\\helper%02d.exe", folder, i);
        helpers.emplace_back(new HelperProcess(path));
        helperPaths.push_back(helpers.back()->ReportedPath());
    }
    DWORD ids[4096];
    DWORD bytes = 0;
    EnumProcesses(ids, sizeof(ids), &bytes);
    printf("%d helper processes, %lu processes in all\n", helperCount,
           static_cast<unsigned long>(bytes / sizeof(DWORD)));

    DeleteFileA(kDataFileName);
    HWND main = CreateMainWindow();
    KillTimer(main, kRefreshTimerId);

    printf("\n%8s %10s %12s %8s %14s %8s %14s\n", "Rules", "least ms", "refresh ms", "ratio",
           "paths kept ms", "ratio", "held / file");
    const int kRounds = 7;
    for (int rules : {10, 1000, 100000}) {
        WriteDataFile(rules, helperPaths);
        RefreshCycleLeavingTimerStopped(main);  // the classes are set once, as in a running program
        std::vector<double> least;
        std::vector<double> cold;
        std::vector<double> warm;
        for (int round = 0; round < kRounds; ++round) {
            double start = NowMs();
            LeastRefreshWork();
            least.push_back(NowMs() - start);

            ResetRefreshCounters();  // no path known: every path read
            start = NowMs();
            RefreshCycleLeavingTimerStopped(main);
            cold.push_back(NowMs() - start);

            // Paths known from the cycle before; no quiet compaction.
            RefreshCycleCounters().cyclesSinceCompaction = 0;
            start = NowMs();
            RefreshCycleLeavingTimerStopped(main);
            warm.push_back(NowMs() - start);
        }
        DataFileLines lines;
        lines.Read(kDataFileName);
        const double held =
            static_cast<double>(lines.BytesHeld()) /
            static_cast<double>(std::max<int64_t>(1, ReadAll(kDataFileName).size()));
        printf("%8d %10.2f %12.2f %7.2fx %14.2f %7.2fx %13.2fx\n", rules, Median(least),
               Median(cold), Median(cold) / Median(least), Median(warm),
               Median(warm) / Median(least), held);
    }
    {
        // Where a refresh of 100,000 Rules spends its time, stage by stage.
        std::vector<double> plain, read, table, pass, fill;
        Win32ProcessAccess system;
        ProcessPathCache cache;
        QuietHost host;
        for (int round = 0; round < kRounds; ++round) {
            double start = NowMs();
            FILE* file = fopen(kDataFileName, "rt");
            char text[kLineLength];
            size_t touched = 0;
            while (fgets(text, sizeof(text), file)) {
                touched += static_cast<unsigned char>(text[0]);
            }
            fclose(file);
            gSink = touched;
            plain.push_back(NowMs() - start);

            start = NowMs();
            DataFileLines lines;
            lines.Read(kDataFileName);
            read.push_back(NowMs() - start);

            start = NowMs();
            ProcessTable processes(system, &cache);
            processes.Take();
            table.push_back(NowMs() - start);

            start = NowMs();
            ApplyRequestedPrioritiesToTable(processes, lines, host);
            pass.push_back(NowMs() - start);

            start = NowMs();
            FillProcessList(main, processes, lines);
            fill.push_back(NowMs() - start);
        }
        printf(
            "at 100000 Rules, stage by stage: fgets alone %.2f ms; the shared reading %.2f, "
            "the process table with paths kept %.2f, the enforcement pass %.2f, the list "
            "with its requested column %.2f\n",
            Median(plain), Median(read), Median(table), Median(pass), Median(fill));
    }
    {
        std::vector<double> known;
        std::vector<double> least;
        for (int round = 0; round < kRounds; ++round) {
            double start = NowMs();
            LeastRefreshWork();
            least.push_back(NowMs() - start);
            start = NowMs();
            LeastKnownPathWork();
            known.push_back(NowMs() - start);
        }
        printf(
            "per-process work with the path known (open, creation time, class, close): "
            "%.2fx the least work at 10 Rules\n",
            Median(known) / Median(least));
    }

    printf("\n%8s %10s %16s %8s\n", "Rules", "least ms", "compaction ms", "ratio");
    for (int rules : {1000, 100000}) {
        std::vector<double> least;
        std::vector<double> compaction;
        for (int round = 0; round < 3; ++round) {
            WriteCompactionFile(rules);
            double start = NowMs();
            CompressAndRepairDataFile(main, true);
            compaction.push_back(NowMs() - start);
            const std::string result = ReadAll(kDataFileName);
            WriteCompactionFile(rules);
            start = NowMs();
            LeastCompactionWork(result);
            least.push_back(NowMs() - start);
        }
        printf("%8d %10.2f %16.2f %7.2fx\n", rules, Median(least), Median(compaction),
               Median(compaction) / Median(least));
    }
    printf("(medians of %d rounds; least work and ours alternate within each round)\n", kRounds);

    DestroyWindow(main);
    helpers.clear();
    for (const char* name : {kDataFileName, kDataSwapName, "least-compaction.txt"}) {
        DeleteFileA(name);
    }
    for (int i = 0; i < helperCount; ++i) {
        DeleteFileA(helperPaths[i].c_str());
    }
    SetCurrentDirectoryA("..");
    RemoveDirectoryA(folder);
    ReleaseSharedResources();
    return 0;
}

// The soak (scripts/soak.sh): the real program, hidden, for a long while, with
// a DataFile of 200 Rules and helper processes starting and ending every
// second at the Rules' paths. Every helper is the only instance of its path,
// so each must have its Rule's class one refresh cycle after it starts. Each
// minute the program's handle count, working set, committed memory
// (PagefileUsage; Wine leaves PrivateUsage at 0) and CPU time
// are sampled, and its visible message boxes counted.
//
// Command line: PROGRAM SLEEPER FOLDER MINUTES [idle]   (Windows paths)
// With "idle" no helper runs: the program's figures at rest, to compare.
// Exit status 0 when every helper got its class and no box appeared.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "support/process_windows.h"
#include "support/program_under_test.h"

namespace {

constexpr int kRules = 200;
constexpr DWORD kCheckAfterMillis = 65000;  // a refresh cycle is 61 ticks of 1 s

struct Rule {
    const char* name;
    DWORD value;
};
const Rule kClasses[] = {{"HIGH_PRIORITY_CLASS", HIGH_PRIORITY_CLASS},
                         {"IDLE_PRIORITY_CLASS", IDLE_PRIORITY_CLASS},
                         {"ABOVE_NORMAL_PRIORITY_CLASS", ABOVE_NORMAL_PRIORITY_CLASS},
                         {"BELOW_NORMAL_PRIORITY_CLASS", BELOW_NORMAL_PRIORITY_CLASS}};

struct Helper {
    int rule;
    HANDLE process;
    DWORD startedAt;
};

bool WriteText(const std::string& path, const std::string& text) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD written = 0;
    const bool ok =
        WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size();
    CloseHandle(file);
    return ok;
}

std::string HelperPath(const std::string& folder, int rule) {
    char name[64];
    snprintf(name, sizeof(name), "\\helpers\\soak%03d.exe", rule);
    return folder + name;
}

HANDLE Start(const std::string& path, const std::string& folder) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::string commandLine = "\"" + path + "\"";
    if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS,
                        nullptr, folder.c_str(), &startup, &info)) {
        return nullptr;
    }
    CloseHandle(info.hThread);
    return info.hProcess;
}

// The program's visible message boxes. The main window is a dialog too, but
// hidden and titled differently.
int VisibleBoxesOf(DWORD processId) {
    int boxes = 0;
    for (HWND window : TopLevelWindowsOf(processId)) {
        boxes += IsWindowVisible(window) && WindowIs(window, "#32770", kProductTitle);
    }
    return boxes;
}

// The handles a process holds. GetProcessHandleCount reads 0 for another
// process under Wine; the system's handle table has them all.
struct HandleEntry {
    PVOID object;
    ULONG_PTR processId;
    ULONG_PTR value;
    ULONG access;
    USHORT creatorBackTrace;
    USHORT typeIndex;
    ULONG attributes;
    ULONG reserved;
};
struct HandleTable {
    ULONG_PTR count;
    ULONG_PTR reserved;
    HandleEntry entries[1];
};
constexpr ULONG kSystemExtendedHandleInformation = 64;

long HandleCount(DWORD processId) {
    using Query = LONG(WINAPI*)(ULONG, PVOID, ULONG, PULONG);
    // Through void*: a FARPROC is no function pointer of this type.
    static const Query query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    if (!query) {
        return -1;
    }
    std::vector<char> buffer(1 << 20);
    for (int attempt = 0; attempt < 4; ++attempt) {
        ULONG needed = 0;
        const LONG status = query(kSystemExtendedHandleInformation, buffer.data(),
                                  static_cast<ULONG>(buffer.size()), &needed);
        if (status == 0) {
            const HandleTable* table = reinterpret_cast<const HandleTable*>(buffer.data());
            long count = 0;
            for (ULONG_PTR i = 0; i < table->count; ++i) {
                count += table->entries[i].processId == processId;
            }
            return count;
        }
        buffer.resize(buffer.size() * 4);
    }
    return -1;
}

unsigned long long CpuMillis(HANDLE process) {
    FILETIME created, exited, kernel, user;
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user)) {
        return 0;
    }
    const unsigned long long k =
        (static_cast<unsigned long long>(kernel.dwHighDateTime) << 32) | kernel.dwLowDateTime;
    const unsigned long long u =
        (static_cast<unsigned long long>(user.dwHighDateTime) << 32) | user.dwLowDateTime;
    return (k + u) / 10000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5 && !(argc == 6 && strcmp(argv[5], "idle") == 0)) {
        fprintf(stderr, "usage: soak_driver PROGRAM SLEEPER FOLDER MINUTES [idle]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string sleeper = argv[2];
    const std::string folder = argv[3];
    const int minutes = atoi(argv[4]);
    const bool idle = argc == 6;

    CreateDirectoryA(folder.c_str(), nullptr);
    CreateDirectoryA((folder + "\\helpers").c_str(), nullptr);
    std::string rules;
    for (int rule = 0; rule < kRules; ++rule) {
        const std::string path = HelperPath(folder, rule);
        if (!CopyFileA(sleeper.c_str(), path.c_str(), FALSE)) {
            fprintf(stderr, "cannot copy the helper to %s\n", path.c_str());
            return 2;
        }
        rules += path + "\r\n" + kClasses[rule % 4].name + "\r\n";
    }
    char accepted[256];
    snprintf(accepted, sizeof(accepted), kAcceptanceFormat, kProductTitle);
    if (!WriteText(folder + "\\Velloran_DEVORA.dta.txt", rules) ||
        !WriteText(folder + "\\TermsAccepted.txt", accepted)) {
        fprintf(stderr, "cannot write the DataFile\n");
        return 2;
    }
    const std::string dataFileBefore = rules;

    HANDLE devora = Start(program, folder);
    if (!devora) {
        fprintf(stderr, "cannot start %s\n", program.c_str());
        return 2;
    }
    const DWORD devoraId = GetProcessId(devora);
    printf(
        "soak: %d minutes, %d Rules, %s\n", minutes, kRules,
        idle ? "no helper (the program at rest)" : "a helper started and one ended every second");
    printf(
        "minute,handles,working_set_kb,committed_kb,cpu_ms_this_minute,helpers_checked,"
        "helpers_wrong,boxes\n");
    fflush(stdout);

    std::deque<Helper> running;
    std::vector<bool> busy(kRules, false);
    int next = 0;
    long checked = 0;
    long wrong = 0;
    int boxesSeen = 0;
    long checkedThisMinute = 0;
    long wrongThisMinute = 0;
    unsigned long long lastCpu = CpuMillis(devora);
    const DWORD start = GetTickCount();
    bool ended = false;
    for (int second = 1; second <= minutes * 60 && !ended; ++second) {
        // One second a step, measured from the start so the steps do not drift.
        const DWORD due = start + static_cast<DWORD>(second) * 1000;
        const DWORD now = GetTickCount();
        if (static_cast<int>(due - now) > 0 &&
            WaitForSingleObject(devora, due - now) == WAIT_OBJECT_0) {
            ended = true;
            break;
        }
        // The oldest helper, once its cycle has surely run: check and end it.
        if (!running.empty() && GetTickCount() - running.front().startedAt >= kCheckAfterMillis) {
            Helper helper = running.front();
            running.pop_front();
            const DWORD actual = GetPriorityClass(helper.process);
            ++checked;
            ++checkedThisMinute;
            if (actual != kClasses[helper.rule % 4].value) {
                ++wrong;
                ++wrongThisMinute;
                printf("helper %03d: class 0x%lx, its Rule asks for %s\n", helper.rule,
                       static_cast<unsigned long>(actual), kClasses[helper.rule % 4].name);
            }
            TerminateProcess(helper.process, 0);
            WaitForSingleObject(helper.process, 5000);
            CloseHandle(helper.process);
            busy[helper.rule] = false;
        }
        // A new one at a path that has none running: it is the first instance.
        for (int tries = 0; tries < kRules && busy[next] && !idle; ++tries) {
            next = (next + 1) % kRules;
        }
        if (!idle && !busy[next]) {
            HANDLE process = Start(HelperPath(folder, next), folder);
            if (process) {
                running.push_back({next, process, GetTickCount()});
                busy[next] = true;
            }
            next = (next + 1) % kRules;
        }
        if (second % 60 == 0) {
            PROCESS_MEMORY_COUNTERS_EX memory = {};
            memory.cb = sizeof(memory);
            GetProcessMemoryInfo(devora, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory),
                                 sizeof(memory));
            const long handles = HandleCount(devoraId);
            const int boxes = VisibleBoxesOf(devoraId);
            boxesSeen += boxes;
            const unsigned long long cpu = CpuMillis(devora);
            printf("%d,%ld,%lu,%lu,%llu,%ld,%ld,%d\n", second / 60, handles,
                   static_cast<unsigned long>(memory.WorkingSetSize / 1024),
                   static_cast<unsigned long>(memory.PagefileUsage / 1024), cpu - lastCpu,
                   checkedThisMinute, wrongThisMinute, boxes);
            fflush(stdout);
            lastCpu = cpu;
            checkedThisMinute = 0;
            wrongThisMinute = 0;
        }
    }
    for (const Helper& helper : running) {
        TerminateProcess(helper.process, 0);
        WaitForSingleObject(helper.process, 5000);
        CloseHandle(helper.process);
    }
    if (ended) {
        printf("the program ended by itself\n");
    } else {
        TerminateProcess(devora, 0);
        WaitForSingleObject(devora, 10000);
    }
    CloseHandle(devora);
    printf("soak: %ld helpers checked, %ld without their class, %d message boxes seen\n", checked,
           wrong, boxesSeen);
    return ended || wrong > 0 || boxesSeen > 0 || (checked == 0 && !idle) ? 1 : 0;
}

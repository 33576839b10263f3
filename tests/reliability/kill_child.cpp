// The child of the kill trials: runs one operation of the real code on the
// DataFile of its current folder and logs, with times, when it enters and
// leaves the step that changes the files the trial checks, so the trial
// knows where its kill landed. A GUI-subsystem program, so no console holds
// the test's pipes.
//
// Command line: MODE LOG READY_EVENT ENTER_EVENT [SHARE]; the child sets
// READY_EVENT when it starts its operation, ENTER_EVENT when it enters the
// window (so the trial can time a kill from there).
//   compact           Compress & Repair through the program's host
//   compact-copyfile  the same with CopyFileA over the DataFile, as before
//                     (the control: it shows the trials can see a tear)
//   append            AppendRule in a loop, Rules made by KillTrialRule
//   rotate            the backup rotation of Exit
//   hold              opens the DataFile with sharing SHARE and waits
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/shutdown.h"
#include "rules/compaction.h"
#include "rules/data_file.h"
#include "rules/rule_appender.h"
#include "rules/win32/compress_repair.h"
#include "reliability/kill_trial_rules.h"
#include "support/child_arguments.h"

namespace {

HANDLE gLog = INVALID_HANDLE_VALUE;
HANDLE gEnter = nullptr;
LARGE_INTEGER gStart;
LARGE_INTEGER gFrequency;

// One WriteFile per line: once it returns the line is the system's, and a
// kill cannot take it back.
void Log(const char* what, long index = -1) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    const long long micros = (now.QuadPart - gStart.QuadPart) * 1000000 / gFrequency.QuadPart;
    char line[96];
    const int length = index >= 0
                           ? snprintf(line, sizeof(line), "%s %ld %lld\n", what, index, micros)
                           : snprintf(line, sizeof(line), "%s - %lld\n", what, micros);
    DWORD written = 0;
    WriteFile(gLog, line, static_cast<DWORD>(length), &written, nullptr);
    if (gEnter && strcmp(what, "enter") == 0) {
        SetEvent(gEnter);
    }
}

class LoggingHost : public Win32CompactionHost {
public:
    explicit LoggingHost(bool copyFile) : Win32CompactionHost(nullptr), copyFile_(copyFile) {}
    void ShowMessage(const char*, MessageIcon) override {}
    // The control copies as before, when nothing held the DataFile: its
    // own hold would keep CopyFileA from writing into it.
    bool HoldDataFile(const char* dataFile) override {
        return copyFile_ || Win32CompactionHost::HoldDataFile(dataFile);
    }
    bool ReplaceWith(const char* source, const char* target) override {
        Log("enter");
        const bool replaced = copyFile_ ? CopyFileA(source, target, FALSE) != FALSE
                                        : Win32CompactionHost::ReplaceWith(source, target);
        Log("leave");
        return replaced;
    }

private:
    bool copyFile_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const ChildArguments<5> arguments(commandLine);
    if (arguments.Count() < 4) {
        return 2;
    }
    const std::string mode = arguments[0];
    gLog = CreateFileA(arguments[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, arguments[2]);
    gEnter = OpenEventA(EVENT_MODIFY_STATE, FALSE, arguments[3]);
    if (gLog == INVALID_HANDLE_VALUE || !ready || !gEnter) {
        return 3;
    }
    QueryPerformanceFrequency(&gFrequency);
    QueryPerformanceCounter(&gStart);
    Log("ready");
    SetEvent(ready);
    CloseHandle(ready);

    if (mode == "compact" || mode == "compact-copyfile") {
        LoggingHost host(mode == "compact-copyfile");
        CompactDataFile(host, CompactionFiles{kDataFileName, kDataSwapName}, true);
    } else if (mode == "append") {
        for (long i = 0; i < kKillTrialMostRules; ++i) {
            std::string path = KillTrialRulePath(i);
            char className[40];
            lstrcpynA(className, KillTrialRuleClass(i), sizeof(className));
            Log("enter", i);
            if (AppendRuleToFile(kDataFileName, &path[0], className) != AppendResult::Written) {
                Log("failed", i);
                return 4;
            }
            Log("leave", i);
        }
    } else if (mode == "rotate") {
        Log("enter");
        RotateDataFileBackups();
        Log("leave");
    } else if (mode == "hold" && arguments[4]) {
        HANDLE held = CreateFileA(kDataFileName, GENERIC_READ | GENERIC_WRITE,
                                  strtoul(arguments[4], nullptr, 0), nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        Log(held == INVALID_HANDLE_VALUE ? "failed" : "held");
        Sleep(INFINITE);  // until the trial ends it
    } else {
        return 2;
    }
    Log("done");
    CloseHandle(gLog);
    return 0;
}

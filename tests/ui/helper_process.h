// Real processes for the process list and the enforcement passes: copies of
// the sleeper helper at chosen paths, started and killed by the test.
#pragma once

#include <windows.h>
#include <psapi.h>

#include <string>

// The sleeper as built, as a path Wine understands (Z: is the Unix root).
#ifndef DEVORA_SLEEPER_EXE
#error "DEVORA_SLEEPER_EXE must name the sleeper helper"
#endif

class HelperProcess {
public:
    // Copies the sleeper to `path` (when it is not there yet) and starts it.
    // Returns once the system reports the process's executable path, so
    // EnumProcesses and GetModuleFileNameExA see it as the program would.
    explicit HelperProcess(const std::string& path) : path_(path) {
        CopyFileA(DEVORA_SLEEPER_EXE, path.c_str(), TRUE);
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        std::string commandLine = "\"" + path + "\"";
        // DETACHED_PROCESS: no console that would hold the test's pipes open.
        if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                            DETACHED_PROCESS, nullptr, nullptr, &startup, &info)) {
            return;
        }
        CloseHandle(info.hThread);
        process_ = info.hProcess;
        id_ = info.dwProcessId;
        char reported[1040];
        for (int i = 0; i < 500; ++i) {
            if (GetModuleFileNameExA(process_, nullptr, reported, sizeof(reported)) > 0) {
                break;
            }
            Sleep(10);
        }
    }
    ~HelperProcess() {
        if (process_) {
            TerminateProcess(process_, 0);
            WaitForSingleObject(process_, 5000);
            CloseHandle(process_);
        }
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    bool Running() const { return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }
    DWORD PriorityClass() const { return GetPriorityClass(process_); }
    void SetPriority(DWORD priorityClass) const { SetPriorityClass(process_, priorityClass); }
    // The path exactly as the system reports it for this process.
    std::string ReportedPath() const {
        char reported[1040] = {};
        GetModuleFileNameExA(process_, nullptr, reported, sizeof(reported));
        return reported;
    }
    const std::string& Path() const { return path_; }
    DWORD Id() const { return id_; }

private:
    std::string path_;
    HANDLE process_ = nullptr;
    DWORD id_ = 0;
};

#pragma once

// Real processes for the tests: copies of the sleeper helper at paths of the
// test's choosing, and any other process a test starts or opens. Each is
// ended, waited for and released when its object goes, however the test ends.

#include <windows.h>

#include <string>

// A process handle the test owns.
class OwnedProcess {
public:
    OwnedProcess() = default;
    // Takes over `process` (null: nothing).
    explicit OwnedProcess(HANDLE process) : process_(process) {}
    ~OwnedProcess() { End(); }
    OwnedProcess(OwnedProcess&& other) noexcept;
    OwnedProcess& operator=(OwnedProcess&& other) noexcept;
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;

    // Starts `commandLine` (its program first, quoted when it holds blanks),
    // at normal class whatever the test's own class, and detached: a console
    // of its own would hold the test's pipes open. False when it could not.
    bool Start(const std::string& commandLine);
    // The same for a command line the ANSI code page may not be able to write.
    bool Start(const std::wstring& commandLine);
    // How a start that waits for the program's word ended.
    enum class Readiness { Ready, Ended, TimedOut, NotStarted };
    // Starts `commandLine` as Start does, then waits up to `timeoutMs` for the
    // program to set `ready` (an event it was told of on its command line).
    // Ended: it ended before it did.
    Readiness StartAndWait(const std::string& commandLine, HANDLE ready, DWORD timeoutMs);
    Readiness StartAndWait(const std::wstring& commandLine, HANDLE ready, DWORD timeoutMs);
    // Terminates the process if it still runs, waits for it and releases it.
    void End();

    HANDLE Handle() const { return process_; }
    bool Running() const;
    DWORD Id() const { return process_ ? GetProcessId(process_) : 0; }

private:
    HANDLE process_ = nullptr;
};

// An event another program of the tests opens by the name on its command
// line: "devora-<what>-<this process's id>-<a count>", unique among the
// test processes that run at once. Manual reset, not set.
class NamedEvent {
public:
    explicit NamedEvent(const char* what);
    ~NamedEvent();
    NamedEvent(const NamedEvent&) = delete;
    NamedEvent& operator=(const NamedEvent&) = delete;

    HANDLE Handle() const { return event_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    HANDLE event_ = nullptr;
};

// A copy of the sleeper helper at `path`, running.
class HelperProcess {
public:
    // Copies the sleeper to `path` unless a file is there already (its folder
    // is made when missing), starts it and returns once it runs and the
    // system reports its executable path, so EnumProcesses and
    // GetModuleFileNameExA see it as the program would. When it cannot, the
    // object holds no process: check Running().
    explicit HelperProcess(const std::string& path);
    // The same with another program copied: e.g. a 64-bit sleeper, for a
    // 32-bit test.
    HelperProcess(const std::string& path, const std::string& program);
    // At a path the ANSI code page may not be able to write; Path() is then
    // that path as the code page shows it.
    explicit HelperProcess(const std::wstring& path);

    bool Running() const { return process_.Running(); }
    DWORD Id() const { return process_.Id(); }
    HANDLE Handle() const { return process_.Handle(); }
    DWORD PriorityClass() const { return GetPriorityClass(process_.Handle()); }
    void SetPriority(DWORD priorityClass) const {
        SetPriorityClass(process_.Handle(), priorityClass);
    }
    // The path exactly as the system reports it for this process (as the
    // ANSI calls write it).
    std::string ReportedPath() const;
    const std::string& Path() const { return path_; }

private:
    // Starts the copy at `path` and waits until it runs and its path can
    // be read.
    void Launch(const std::wstring& path);

    std::string path_;
    OwnedProcess process_;
};

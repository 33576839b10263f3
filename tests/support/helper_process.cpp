#include "support/helper_process.h"

#include <psapi.h>

#include <cstdio>
#include <utility>

#include "support/scratch_folder.h"

// The sleeper as built, as a path Wine understands (Z: is the Unix root).
#ifndef DEVORA_SLEEPER_EXE
#error "DEVORA_SLEEPER_EXE must name the sleeper helper"
#endif

namespace {

// Long enough for a busy machine that starts Wine processes slowly.
constexpr DWORD kStartTimeoutMs = 20000;

int gEvents = 0;

}  // namespace

OwnedProcess::OwnedProcess(OwnedProcess&& other) noexcept
    : process_(std::exchange(other.process_, nullptr)) {}

OwnedProcess& OwnedProcess::operator=(OwnedProcess&& other) noexcept {
    if (this != &other) {
        End();
        process_ = std::exchange(other.process_, nullptr);
    }
    return *this;
}

bool OwnedProcess::Start(const std::string& commandLine) {
    return Start(WidePath(commandLine));
}

bool OwnedProcess::Start(const std::wstring& commandLine) {
    End();
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    std::wstring line = commandLine;  // CreateProcessW may write into it
    if (line.empty() || !CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE,
                                        DETACHED_PROCESS | NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                                        &startup, &info)) {
        return false;
    }
    CloseHandle(info.hThread);
    process_ = info.hProcess;
    return true;
}

OwnedProcess::Readiness OwnedProcess::StartAndWait(const std::string& commandLine, HANDLE ready,
                                                   DWORD timeoutMs) {
    return StartAndWait(WidePath(commandLine), ready, timeoutMs);
}

OwnedProcess::Readiness OwnedProcess::StartAndWait(const std::wstring& commandLine, HANDLE ready,
                                                   DWORD timeoutMs) {
    if (!ready || !Start(commandLine)) {
        return Readiness::NotStarted;
    }
    HANDLE waits[] = {ready, process_};
    switch (WaitForMultipleObjects(2, waits, FALSE, timeoutMs)) {
        case WAIT_OBJECT_0:
            return Readiness::Ready;
        case WAIT_OBJECT_0 + 1:
            return Readiness::Ended;
        default:
            return Readiness::TimedOut;
    }
}

void OwnedProcess::End() {
    if (process_) {
        TerminateProcess(process_, 0);
        WaitForSingleObject(process_, 5000);
        CloseHandle(process_);
        process_ = nullptr;
    }
}

bool OwnedProcess::Running() const {
    return process_ && WaitForSingleObject(process_, 0) == WAIT_TIMEOUT;
}

NamedEvent::NamedEvent(const char* what) {
    char name[80];
    snprintf(name, sizeof(name), "devora-%s-%lu-%d", what, GetCurrentProcessId(), ++gEvents);
    name_ = name;
    event_ = CreateEventA(nullptr, TRUE, FALSE, name);
}

NamedEvent::~NamedEvent() {
    if (event_) {
        CloseHandle(event_);
    }
}

HelperProcess::HelperProcess(const std::string& path) : HelperProcess(path, DEVORA_SLEEPER_EXE) {}

HelperProcess::HelperProcess(const std::string& path, const std::string& program) : path_(path) {
    const size_t slash = path.rfind('\\');
    if (slash != std::string::npos) {
        MakeFolders(path.substr(0, slash));
    }
    CopyFileA(program.c_str(), path.c_str(), TRUE);
    Launch(WidePath(path));
}

HelperProcess::HelperProcess(const std::wstring& path) {
    char shown[1040] = {};
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, shown, sizeof(shown) - 1,
                        nullptr, nullptr);
    path_ = shown;
    // Each missing folder on the way, by its UTF-16 name.
    for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos;
         slash = path.find(L'\\', slash + 1)) {
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
    }
    CopyFileW(WidePath(DEVORA_SLEEPER_EXE).c_str(), path.c_str(), TRUE);
    Launch(path);
}

void HelperProcess::Launch(const std::wstring& path) {
    // The sleeper sets the event named on its command line once it runs.
    const NamedEvent ready("sleeper");
    if (!ready.Handle()) {
        return;
    }
    if (process_.StartAndWait(L"\"" + path + L"\" " + WidePath(ready.Name()), ready.Handle(),
                              kStartTimeoutMs) != OwnedProcess::Readiness::Ready) {
        process_.End();
    }
    // A running process has its module list; the loop only guards against a
    // system that fills it late.
    for (int i = 0; process_.Running() && ReportedPath().empty() && i < 500; ++i) {
        Sleep(10);
    }
}

std::string HelperProcess::ReportedPath() const {
    char reported[1040] = {};
    if (process_.Handle() &&
        !GetModuleFileNameExA(process_.Handle(), nullptr, reported, sizeof(reported))) {
        // A 64-bit helper of a 32-bit test: its modules cannot be read
        // across WOW64, its image name can.
        DWORD size = sizeof(reported);
        if (!QueryFullProcessImageNameA(process_.Handle(), 0, reported, &size)) {
            reported[0] = '\0';
        }
    }
    return reported;
}

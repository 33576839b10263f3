// Another program that writes the DataFile while Velloran_DEVORA works on it,
// for the writer trials and the replacement suite: a script appending Rules,
// an editor saving the whole file, or a second copy of the program recording
// a Rule. It keeps writing until told to stop (or until it has made COUNT
// writes) and then logs every write it made, so the test can check that each
// Rule whose write succeeded is still in the DataFile.
//
// Sharing modes apply only between Wine processes: this must be a Windows
// program of its own, not a thread of the trial. A GUI-subsystem program, so
// no console holds the test's pipes.
//
// Command line: MODE LOG ROUND READY_EVENT STOP_EVENT [PAUSE_MS [COUNT]]
//   append        fopen "at", one Rule, fclose, as a script would
//   edit-inplace  reads the whole file, adds one Rule, rewrites it with fopen "wb"
//   edit-move     reads the whole file, writes it with one more Rule to a
//                 temporary file and moves that over the DataFile
//                 (MoveFileExA, MOVEFILE_REPLACE_EXISTING)
//   appendrule    the program's own AppendRule, as a second copy's Set Priority
// Between two writes it waits PAUSE_MS milliseconds (default 2). It sets
// READY_EVENT after its first write and stops at STOP_EVENT, or after COUNT
// writes (0 or none: no limit).
//
// Each Rule has a path of its own, C:\TRIAL\<letter><ROUND>_<n>.EXE, with
// HIGH_PRIORITY_CLASS. The log, written once at the end:
//   freq <counts per second of QueryPerformanceCounter>
//   ok <path> <tries held off> <counter when it began> <counter when it succeeded>
//      <error of the last try held off, 0 if none>
//   gaveup <path> <tries held off> <last error> <counter>   (held off for too long)
//   failed <path> <step> <error> <counter>                  (any other failure)
// A write is held off when the DataFile could not be opened or replaced with
// a sharing violation or access denied, the errors another program's hold
// gives; it is then tried again, as a careful script or editor does.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/child_arguments.h"
#include "rules/rule_appender.h"

namespace {

constexpr char kDataFile[] = "Velloran_DEVORA.dta.txt";
constexpr char kTemporary[] = "~Velloran_DEVORA.dta.txt.tmp";
constexpr char kClassName[] = "HIGH_PRIORITY_CLASS";
// A write held off for this long is given up: a hold this long would be a
// fault of the holder, and the trial reports it.
constexpr DWORD kMostHeldOffMillis = 20000;

std::string gLog;

long long Counter() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

void LogLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogLine(const char* format, ...) {
    char line[400];
    va_list arguments;
    va_start(arguments, format);
    const int length = vsnprintf(line, sizeof(line), format, arguments);
    va_end(arguments);
    if (length > 0) {
        gLog.append(line, static_cast<size_t>(length) < sizeof(line) ? length : sizeof(line) - 1);
        gLog += '\n';
    }
}

bool HeldOff(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
}

// One write: its outcome and how often it was held off before it.
struct Attempt {
    explicit Attempt(const std::string& rulePath) : path(rulePath), began(Counter()) {}

    // After a failed step: true when the step should be tried again.
    bool Retry(const char* step, DWORD error, bool heldOffAnyway = false) {
        if (!heldOffAnyway && !HeldOff(error)) {
            Failed(step, error);
            return false;
        }
        ++heldOff;
        lastHeldOffError = error;
        if (GetTickCount() - beganTicks > kMostHeldOffMillis) {
            LogLine("gaveup %s %d %lu %lld", path.c_str(), heldOff, error, Counter());
            return false;
        }
        Sleep(1);
        return true;
    }
    void Failed(const char* step, unsigned long error) const {
        LogLine("failed %s %s %lu %lld", path.c_str(), step, error, Counter());
    }
    void Succeeded() const {
        LogLine("ok %s %d %lld %lld %lu", path.c_str(), heldOff, began, Counter(),
                lastHeldOffError);
    }

    std::string path;
    long long began;
    DWORD beganTicks = GetTickCount();
    int heldOff = 0;
    DWORD lastHeldOffError = 0;
};

// fopen's failure leaves the system's error in place.
FILE* Open(const char* name, const char* mode, DWORD* error) {
    SetLastError(0);
    FILE* file = fopen(name, mode);
    *error = file ? 0 : GetLastError();
    return file;
}

// Opens `name`, tried again while the attempt allows (`what` names the step
// in the log); null once it gives up.
FILE* OpenRetrying(Attempt& attempt, const char* name, const char* mode, const char* what) {
    for (;;) {
        DWORD error = 0;
        FILE* file = Open(name, mode, &error);
        if (file || !attempt.Retry(what, error)) {
            return file;
        }
    }
}

bool AppendAsAScript(Attempt& attempt) {
    FILE* file = OpenRetrying(attempt, kDataFile, "at", "open");
    if (!file) {
        return false;
    }
    const bool written = fprintf(file, "%s\n%s\n", attempt.path.c_str(), kClassName) > 0;
    const bool closed = fclose(file) == 0;
    if (!written || !closed) {
        attempt.Failed(written ? "close" : "write", GetLastError());
        return false;
    }
    attempt.Succeeded();
    return true;
}

bool AppendAsTheProgram(Attempt& attempt) {
    for (;;) {
        char path[600];
        char className[40];
        lstrcpynA(path, attempt.path.c_str(), sizeof(path));
        lstrcpynA(className, kClassName, sizeof(className));
        SetLastError(0);
        const AppendResult result = AppendRuleToFile(kDataFile, path, className);
        if (result == AppendResult::Written) {
            attempt.Succeeded();
            return true;
        }
        if (result != AppendResult::OpenFailed) {
            attempt.Failed("appendrule-result", static_cast<unsigned long>(result));
            return false;
        }
        // The program would say "Could not write to data file": the user
        // tries again.
        if (!attempt.Retry("appendrule", GetLastError(), true)) {
            return false;
        }
    }
}

// The whole DataFile as its bytes, as an editor loads it.
bool Load(Attempt& attempt, std::string* text) {
    FILE* file = OpenRetrying(attempt, kDataFile, "rb", "load");
    if (!file) {
        return false;
    }
    text->clear();
    char block[65536];
    size_t got = 0;
    while ((got = fread(block, 1, sizeof(block), file)) > 0) {
        text->append(block, got);
    }
    const bool failed = ferror(file) != 0;
    fclose(file);
    if (failed) {
        attempt.Failed("read", GetLastError());
        return false;
    }
    return true;
}

bool WriteWhole(FILE* file, const std::string& text) {
    const bool written = fwrite(text.data(), 1, text.size(), file) == text.size();
    return fclose(file) == 0 && written;
}

bool SaveAsAnEditor(Attempt& attempt, bool inPlace) {
    std::string text;
    if (!Load(attempt, &text)) {
        return false;
    }
    if (!text.empty() && text.back() != '\n') {
        text += "\r\n";
    }
    text += attempt.path + "\r\n" + kClassName + "\r\n";
    // The editor keeps its text; a save that fails is tried again with it.
    FILE* file = OpenRetrying(attempt, inPlace ? kDataFile : kTemporary, "wb",
                              inPlace ? "save" : "temporary");
    if (!file) {
        return false;
    }
    if (!WriteWhole(file, text)) {
        attempt.Failed("write", GetLastError());
        return false;
    }
    while (!inPlace && !MoveFileExA(kTemporary, kDataFile, MOVEFILE_REPLACE_EXISTING)) {
        if (!attempt.Retry("move", GetLastError())) {
            DeleteFileA(kTemporary);
            return false;
        }
    }
    attempt.Succeeded();
    return true;
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    const ChildArguments<7> arguments(commandLine);
    if (arguments.Count() < 5) {
        return 2;
    }
    const std::string mode = arguments[0];
    const char* logName = arguments[1];
    const long round = atol(arguments[2]);
    HANDLE ready = OpenEventA(EVENT_MODIFY_STATE, FALSE, arguments[3]);
    HANDLE stop = OpenEventA(SYNCHRONIZE, FALSE, arguments[4]);
    const DWORD pause = arguments[5] ? strtoul(arguments[5], nullptr, 10) : 2;
    const long count = arguments[6] ? atol(arguments[6]) : 0;
    if (!ready || !stop) {
        return 3;
    }
    char letter = 0;
    if (mode == "append") {
        letter = 'A';
    } else if (mode == "edit-inplace") {
        letter = 'I';
    } else if (mode == "edit-move") {
        letter = 'M';
    } else if (mode == "appendrule") {
        letter = 'R';
    } else {
        return 2;
    }
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    LogLine("freq %lld", frequency.QuadPart);

    bool readySet = false;
    for (long n = 0; WaitForSingleObject(stop, 0) == WAIT_TIMEOUT && (count <= 0 || n < count);
         ++n) {
        char path[80];
        snprintf(path, sizeof(path), "C:\\TRIAL\\%c%ld_%ld.EXE", letter, round, n);
        Attempt attempt(path);
        bool written = false;
        switch (letter) {
            case 'A':
                written = AppendAsAScript(attempt);
                break;
            case 'I':
            case 'M':
                written = SaveAsAnEditor(attempt, letter == 'I');
                break;
            default:
                written = AppendAsTheProgram(attempt);
                break;
        }
        if (written && !readySet) {
            SetEvent(ready);
            readySet = true;
        }
        // The pause, ended early by the stop.
        if (WaitForSingleObject(stop, pause) == WAIT_OBJECT_0) {
            break;
        }
    }

    HANDLE log = CreateFileA(logName, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    const bool logged =
        log != INVALID_HANDLE_VALUE &&
        WriteFile(log, gLog.data(), static_cast<DWORD>(gLog.size()), &put, nullptr) &&
        put == gLog.size();
    if (log != INVALID_HANDLE_VALUE) {
        CloseHandle(log);
    }
    return logged ? 0 : 4;
}

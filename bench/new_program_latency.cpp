// How soon a program started while Velloran_DEVORA runs hidden gets the class
// its Rule asks for: starts a copy of the sleeper at `path` (which the
// running program's DataFile names with HIGH_PRIORITY_CLASS) `count` times,
// at random moments of the one-second tick, and times each start until its
// class is high. Prints the median and the worst, in milliseconds.
// Usage: new_program_latency.exe SLEEPER PATH [COUNT]
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: new_program_latency SLEEPER PATH [COUNT]\n");
        return 2;
    }
    const std::string path = argv[2];
    const int count = argc > 3 ? atoi(argv[3]) : 100;
    CopyFileA(argv[1], path.c_str(), FALSE);
    std::mt19937 random(20261213);
    std::vector<double> latencies;
    int missed = 0;
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < count; ++i) {
        Sleep(std::uniform_int_distribution<DWORD>(0, 1000)(random));
        STARTUPINFOA startup = {};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info = {};
        std::string commandLine = "\"" + path + "\"";
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        if (!CreateProcessA(path.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                            DETACHED_PROCESS, nullptr, nullptr, &startup, &info)) {
            fprintf(stderr, "could not start %s\n", path.c_str());
            return 1;
        }
        CloseHandle(info.hThread);
        double elapsed = 0;
        bool reached = false;
        while (elapsed < 10000) {
            if (GetPriorityClass(info.hProcess) == HIGH_PRIORITY_CLASS) {
                reached = true;
                break;
            }
            Sleep(5);
            LARGE_INTEGER now;
            QueryPerformanceCounter(&now);
            elapsed = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) /
                      static_cast<double>(frequency.QuadPart);
        }
        if (reached) {
            latencies.push_back(elapsed);
        } else {
            ++missed;
        }
        TerminateProcess(info.hProcess, 0);
        WaitForSingleObject(info.hProcess, 5000);
        CloseHandle(info.hProcess);
    }
    DeleteFileA(path.c_str());
    if (latencies.empty()) {
        printf("latency: no start reached its class within 10 s (%d starts)\n", count);
        return 1;
    }
    std::sort(latencies.begin(), latencies.end());
    printf("latency over %d starts: median %.0f ms, worst %.0f ms, %d not within 10 s\n", count,
           latencies[latencies.size() / 2], latencies.back(), missed);
    return 0;
}

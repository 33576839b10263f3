// Another program writing Rules into a DataFile while a test runs Compress &
// Repair, as a script would: for each Rule it opens the file for appending in
// text mode, writes the two lines and closes it, a few milliseconds apart.
// When the open is refused it waits a millisecond and tries again, and counts
// the refusals. A GUI-subsystem program, so no console holds the test's pipes.
//
// Command line: FILE FIRST COUNT PAUSE_MS RESULT_FILE
// Rule i is "C:\WRITER\PROGRAM<i>.EXE" with "HIGH_PRIORITY_CLASS". At the
// end RESULT_FILE gets "<Rules written> <opens refused> <last refusal's
// error>"; a write or close that fails ends the program with result 4.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    char file[MAX_PATH] = {};
    char result[MAX_PATH] = {};
    long first = 0;
    long count = 0;
    unsigned long pause = 0;
    if (sscanf(commandLine, "%259s %ld %ld %lu %259s", file, &first, &count, &pause, result) != 5) {
        return 2;
    }
    long written = 0;
    long refused = 0;
    unsigned long lastError = 0;
    for (long i = first; i < first + count; ++i) {
        FILE* out;
        while (!(out = fopen(file, "a"))) {
            ++refused;
            lastError = _doserrno;
            Sleep(1);
        }
        const bool put = fprintf(out, "C:\\WRITER\\PROGRAM%ld.EXE\nHIGH_PRIORITY_CLASS\n", i) > 0;
        if (fclose(out) != 0 || !put) {
            return 4;
        }
        ++written;
        Sleep(pause);
    }
    FILE* report = fopen(result, "w");
    if (!report) {
        return 3;
    }
    fprintf(report, "%ld %ld %lu\n", written, refused, lastError);
    fclose(report);
    return 0;
}

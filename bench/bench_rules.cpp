// Prints how the enforcement pass and compaction scale with the number of
// Rules and processes: the literal line-by-line algorithms against ours, on a
// synthetic process table and real files in a temporary folder.
// Usage: bench_rules [--quick]
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "rules/compaction.h"
#include "rules/enforcement_pass.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The generator draws each Rule's class line from these five strings, with equal weight over its
// index.
const char* const kClasses[] = {"HIGH_PRIORITY_CLASS", "IDLE_PRIORITY_CLASS", "NULL",
                                "ABOVE_NORMAL_PRIORITY_CLASS", "BELOW_NORMAL_PRIORITY_CLASS"};

// Builds a distinct path for each index, with the vendor folder cycling every 211 indices; index
// 1234 gives "Vendor 179\Product\program01234.exe".
std::string PathOf(int index) {
    char path[96];
    snprintf(path, sizeof(path), "C:\\Program Files\\Vendor %03d\\Product\\program%05d.exe",
             index % 211, index);
    return path;
}

// `rules` Rules over `paths` distinct paths, in a shuffled but fixed order.
std::string DataFileOf(int rules, int paths) {
    // A fixed-seed linear congruential generator makes the content the same on every run, so
    // timings compare like with like. paths must be at least 1, or the modulo divides by zero.
    // Every line ends in CRLF.
    std::string content;
    uint32_t state = 12345;
    for (int i = 0; i < rules; ++i) {
        state = state * 1103515245u + 12345u;
        content += PathOf(static_cast<int>((state >> 8) % static_cast<uint32_t>(paths)));
        content += "\r\n";
        content += kClasses[(state >> 4) % 5];
        content += "\r\n";
    }
    return content;
}

// Times a single call on the steady clock; nothing is repeated or averaged, so each figure is one
// wall-clock sample.
double MillisecondsOf(void (*run)(void*), void* context) {
    auto start = std::chrono::steady_clock::now();
    run(context);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

// Carries one enforcement run through the void* interface of MillisecondsOf; literal picks the
// line-by-line algorithm over ours.
struct PassRun {
    FakeProcessAccess* system;
    const char* dataFile;
    bool literal;
};

void RunPass(void* context) {
    PassRun* run = static_cast<PassRun*>(context);
    if (run->literal) {
        // The same fake stands in for both access arguments, so its path query count covers the
        // whole pass.
        LiteralApplyRequestedPriorities(*run->system, *run->system, run->dataFile);
    } else {
        ApplyRequestedPrioritiesFromDataFile(*run->system, *run->system, run->dataFile);
    }
}

struct CompactionRun {
    const CompactionFiles* files;
    bool literal;
};

// A fresh RecordingHost each run keeps one run's recorded notices out of the next.
void RunCompaction(void* context) {
    CompactionRun* run = static_cast<CompactionRun*>(context);
    RecordingHost host;
    if (run->literal) {
        LiteralCompactDataFile(host, *run->files, true);
    } else {
        CompactDataFile(host, *run->files, true);
    }
}

void BenchEnforcement(const std::string& folder, bool quick) {
    printf(
        "Enforcement pass (path queries are the costly Win32 call: one"
        " GetModuleFileNameExA each)\n");
    printf("%8s %10s | %12s %14s | %10s %12s | %8s\n", "rules", "processes", "literal ms",
           "path queries", "ours ms", "path queries", "speed-up");
    const std::string dataFile = folder + "/Velloran_DEVORA.dta.txt";
    const int ruleCounts[] = {10, 100, 1000, 5000, 20000};
    const int processCounts[] = {50, 300, 1000};
    for (int rules : ruleCounts) {
        for (int processes : processCounts) {
            // Quick mode drops any pairing above a million Rules times processes; 5000 Rules with
            // 300 processes is 1,500,000 and is skipped.
            if (quick && rules * processes > 1000000) {
                continue;
            }
            // As many paths as Rules are possible, so most Rules name distinct programs.
            WriteFileBytes(dataFile, DataFileOf(rules, rules));
            FakeProcessAccess system;
            system.ownPath = "C:\\Tools\\Velloran_DEVORA.exe";
            for (int i = 0; i < processes; ++i) {
                // Every other process runs a program some Rule names.
                std::string path = i % 2 ? PathOf(i % rules) : "C:\\Other\\p" + std::to_string(i);
                // 0x20 is NORMAL_PRIORITY_CLASS, so every process starts at the same class. Ids
                // step by 4 from 4.
                system.processes.push_back({static_cast<uint32_t>(4 * (i + 1)), path, 0x20});
            }
            // The program's own process sits in the table too, at an id no other process uses.
            system.processes.push_back({999999, system.ownPath, 0x20});
            // The copy is taken before either pass runs, so both passes start from the same
            // untouched table. Their effects on other processes are compared afterwards.
            FakeProcessAccess literal = system;
            PassRun literalRun{&literal, dataFile.c_str(), true};
            PassRun oursRun{&system, dataFile.c_str(), false};
            // The literal pass runs only up to 20,000,000 Rules times processes; 5000 Rules with
            // 1000 processes is 5,000,000 and runs.
            bool runLiteral = static_cast<long>(rules) * processes <= 20000000L;
            double literalMs = runLiteral ? MillisecondsOf(RunPass, &literalRun) : 0;
            double oursMs = MillisecondsOf(RunPass, &oursRun);
            if (runLiteral) {
                bool same = literal.EventsOnOthers() == system.EventsOnOthers();
                printf("%8d %10d | %12.2f %14llu | %10.3f %12llu | %7.0fx%s\n", rules, processes,
                       literalMs, static_cast<unsigned long long>(literal.pathQueries), oursMs,
                       static_cast<unsigned long long>(system.pathQueries), literalMs / oursMs,
                       same ? "" : "  RESULTS DIFFER");
            } else {
                printf("%8d %10d | %12s %14s | %10.3f %12llu |\n", rules, processes, "(skipped)",
                       "", oursMs, static_cast<unsigned long long>(system.pathQueries));
            }
        }
    }
}

void BenchCompaction(const std::string& folder, bool quick) {
    printf("\nCompress & Repair (files in a temporary folder)\n");
    printf("%8s %8s %10s | %12s | %10s | %8s\n", "rules", "paths", "bytes", "literal ms", "ours ms",
           "speed-up");
    const std::string dataFile = folder + "/Velloran_DEVORA.dta.txt";
    const std::string dataSwap = folder + "/Velloran_DataSwap.txt";
    const CompactionFiles files{dataFile.c_str(), dataSwap.c_str()};
    const int ruleCounts[] = {100, 1000, 3000, 10000, 100000, 1000000};
    for (int rules : ruleCounts) {
        if (quick && rules > 10000) {
            continue;
        }
        // About two Rules per path, so compaction has duplicates to fold: 1000 Rules give 501
        // paths.
        int paths = rules / 2 + 1;
        std::string content = DataFileOf(rules, paths);
        // The literal compaction is timed only up to 3000 Rules.
        bool runLiteral = rules <= 3000;
        double literalMs = 0;
        std::string literalResult;
        if (runLiteral) {
            WriteFileBytes(dataFile, content);
            CompactionRun run{&files, true};
            literalMs = MillisecondsOf(RunCompaction, &run);
            // Compaction rewrites the DataFile in place. Its result is saved here for comparison,
            // and the file is written again below so ours starts from the same bytes.
            literalResult = ReadFileBytes(dataFile);
        }
        WriteFileBytes(dataFile, content);
        CompactionRun run{&files, false};
        double oursMs = MillisecondsOf(RunCompaction, &run);
        if (runLiteral) {
            printf("%8d %8d %10zu | %12.1f | %10.2f | %7.0fx%s\n", rules, paths, content.size(),
                   literalMs, oursMs, literalMs / oursMs,
                   literalResult == ReadFileBytes(dataFile) ? "" : "  RESULTS DIFFER");
        } else {
            printf("%8d %8d %10zu | %12s | %10.2f |\n", rules, paths, content.size(), "(skipped)",
                   oursMs);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool quick = argc > 1 && strcmp(argv[1], "--quick") == 0;
    // The process id in the folder name keeps two concurrent runs from sharing files.
    fs::path folder = fs::temp_directory_path() / ("devora-bench-" + std::to_string(getpid()));
    fs::create_directories(folder);
    BenchEnforcement(folder.string(), quick);
    BenchCompaction(folder.string(), quick);
    // The error_code overload makes a failed cleanup fail silently instead of throwing at exit.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}

// Fuzzes the enforcement and emergency passes on a synthetic process table
// against the literal algorithms. The input describes the table and holds the
// DataFile: three bytes per process from the start (which path, flags: cannot
// be opened, path unreadable, other letter case, trailing blank, longer than
// the buffer, cut, the program's own, only the image name readable (WOW64);
// which class), then the DataFile, then which path is the program's own, and
// last the shape byte (the number of processes modulo 40, and in its higher
// part whether REALTIME is granted as HIGH; 0xFF a table of more ids than a
// pass reads, 0xFE an enumeration that fails). Paths are drawn from the DataFile's own lines and
// a few fixed ones, so that Rules match. fuzz_seeds/fuzz_enforcement holds
// samples of this layout.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rules/data_file.h"
#include "rules/enforcement_pass.h"
#include "rules_testkit.h"

namespace {

const char* const kFixedPaths[] = {
    "C:\\WINDOWS\\system32\\notepad.exe",
    "C:\\Tools\\Velloran\\Velloran_DEVORA.exe",
    "HIGH_PRIORITY_CLASS",
    "NULL",
    "",
};

const uint32_t kClasses[] = {0x20, 0x40, 0x80, 0x100, 0x4000, 0x8000, 0};

// The DataFile's non-empty lines as the readers take them.
std::vector<std::string> Lines(const std::string& fileName) {
    std::vector<std::string> lines;
    FILE* file = LiteralOpenDataFile(fileName.c_str());
    if (!file) {
        return lines;
    }
    LineReader reader(file);
    LineReader::Token token;
    while (reader.Next(&token) && lines.size() < 64) {
        lines.push_back(token.text);
    }
    fclose(file);
    return lines;
}

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

std::string PathFor(uint8_t selector, uint8_t flags, const std::vector<std::string>& lines) {
    const size_t fixed = sizeof(kFixedPaths) / sizeof(kFixedPaths[0]);
    std::string path = selector % (lines.size() + fixed) < lines.size()
                           ? lines[selector % (lines.size() + fixed)]
                           : kFixedPaths[selector % (lines.size() + fixed) - lines.size()];
    if (flags & 0x04) {
        path = Lower(path);  // the system's letter case, not the Rule's
    }
    if (flags & 0x08) {
        path += ' ';  // never trimmed, so never matches
    }
    if (flags & 0x10) {
        path += std::string(1100, 'x');  // longer than the path buffer
    }
    if ((flags & 0x20) && !path.empty()) {
        path.pop_back();
    }
    return path;
}

void CompareTables(const FakeProcessAccess& fast, const FakeProcessAccess& literal,
                   const char* pass) {
    for (size_t i = 0; i < fast.processes.size(); ++i) {
        if (fast.processes[i].priorityClass != literal.processes[i].priorityClass) {
            fprintf(stderr, "%s: process %zu\n", pass, i);
            FuzzMismatch("final classes");
        }
    }
    if (fast.openHandles != 0) {
        FuzzMismatch("handles left open");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataFile = FuzzFile("Velloran_DEVORA.dta.txt");
    FuzzedDataProvider input(data, size);
    const uint8_t shape = input.ConsumeIntegral<uint8_t>();
    const uint8_t own = input.ConsumeIntegral<uint8_t>();
    const size_t described = shape % 40;
    std::vector<uint8_t> specs = input.ConsumeBytes<uint8_t>(described * 3);
    const bool enumerationFails = shape == 0xFE;
    // More processes than the 4096 ids the pass reads, with a DataFile small
    // enough for the literal pass to read the paths once per line.
    const bool crowded = shape == 0xFF && input.remaining_bytes() < 2048;
    const std::string content = input.ConsumeRemainingBytesAsString();
    WriteFileBytes(dataFile, content);
    const std::vector<std::string> lines = Lines(dataFile);

    FakeProcessAccess literal;
    literal.enumerationFails = enumerationFails;
    // Windows without the privilege to raise priorities.
    literal.realtimeBecomesHigh = (shape / 40) % 2 == 1;
    literal.ownPath = PathFor(own, own >> 2 & 0x2C, lines);
    const size_t count = crowded ? 4100 : specs.size() / 3;
    uint32_t id = 4;
    for (size_t i = 0; i < count; ++i) {
        FakeProcess process;
        process.id = id;
        id += 4;
        if (crowded && i >= 16 && i < 4090) {
            // Filling the table cheaply: processes the pass cannot open.
            process.openable = false;
        } else if (specs.size() >= 3) {
            const size_t at = (i % (specs.size() / 3)) * 3;
            const uint8_t selector = specs[at];
            const uint8_t flags = specs[at + 1];
            process.path = PathFor(selector, flags, lines);
            process.priorityClass = kClasses[specs[at + 2] % 7];
            process.openable = !(flags & 0x01);
            process.readable = !(flags & 0x02);
            process.moduleReadable = !(flags & 0x80);
            if (flags & 0x40) {
                process.path = literal.ownPath;
            }
        } else {
            process.path = kFixedPaths[i % 4];
        }
        literal.processes.push_back(process);
    }

    FakeProcessAccess fast = literal;
    LiteralApplyRequestedPriorities(literal, literal, dataFile.c_str());
    ApplyRequestedPrioritiesFromDataFile(fast, fast, dataFile.c_str());
    if (!(fast.EventsOnOthers() == literal.EventsOnOthers())) {
        FuzzMismatch("enforcement events");
    }
    if (fast.noticeCount != literal.noticeCount) {
        FuzzMismatch("corrupt-file notices");
    }
    CompareTables(fast, literal, "enforcement");
    if (fast.pathQueries > std::min<size_t>(fast.processes.size(), 4096)) {
        FuzzMismatch("more than one path query per process");
    }

    FakeProcessAccess emergencyLiteral = fast;
    emergencyLiteral.events.clear();
    FakeProcessAccess emergencyFast = emergencyLiteral;
    LiteralEmergencyLowerAll(emergencyLiteral);
    EmergencyLowerAllThrough(emergencyFast);
    if (!(emergencyFast.events == emergencyLiteral.events)) {
        FuzzMismatch("emergency events");
    }
    CompareTables(emergencyFast, emergencyLiteral, "emergency");
    return 0;
}

// Fuzzes Compress & Repair: the one-pass compaction against the literal
// algorithm (DataSwap, DataFile and messages), loud and quiet.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "rules/compaction.h"
#include "rules/data_file.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"

namespace {

// The literal algorithm rereads the DataFile once per Rule; beyond this size
// it only slows the search down.
constexpr size_t kLiteralLimit = 16 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataFile = FuzzFile("Velloran_DEVORA.dta.txt");
    static const std::string dataSwap = FuzzFile("Velloran_DataSwap.txt");
    const CompactionFiles files{dataFile.c_str(), dataSwap.c_str()};
    const std::string content(reinterpret_cast<const char*>(data), size);
    bool quiet = size > 0 && (data[0] & 1);

    WriteFileBytes(dataFile, content);
    RecordingHost fast;
    CompactDataFile(fast, files, quiet);
    const std::string fastData = ReadFileBytes(dataFile);
    if (TextAfterEndOfFileMark(content)) {
        // Text behind a Ctrl-Z: the DataFile is left exactly as it was.
        if (fastData != content) {
            FuzzMismatch("a DataFile with text behind its end-of-file mark was changed");
        }
        return 0;
    }
    const std::string fastSwap = ReadFileBytes(dataSwap);
    if (fastSwap != fastData) {
        FuzzMismatch("DataFile differs from the DataSwap after the copy");
    }
    // Compacting again never adds Rules.
    std::vector<Rule> once;
    std::vector<Rule> twice;
    ReadPairedRules(dataFile.c_str(), &once);
    RecordingHost again;
    CompactDataFile(again, files, true);
    ReadPairedRules(dataFile.c_str(), &twice);
    if (twice.size() > once.size()) {
        FuzzMismatch("compacting twice added Rules");
    }
    if (size > kLiteralLimit) {
        return 0;
    }
    WriteFileBytes(dataFile, content);
    remove(dataSwap.c_str());
    RecordingHost literal;
    LiteralCompactDataFile(literal, files, quiet);
    if (ReadFileBytes(dataSwap) != fastSwap) {
        FuzzMismatch("DataSwap");
    }
    if (ReadFileBytes(dataFile) != fastData) {
        FuzzMismatch("DataFile");
    }
    if (!(literal.messages == fast.messages)) {
        FuzzMismatch("messages");
    }
    return 0;
}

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

    static const std::string repairCopy = dataFile + kRepairCopySuffix;
    remove(repairCopy.c_str());
    WriteFileBytes(dataFile, content);
    RecordingHost fast;
    CompactDataFile(fast, files, quiet);
    // A repair that drops Rules keeps the file as it was, byte for byte.
    if (fast.keptCopies > 0 && ReadFileBytes(repairCopy) != content) {
        FuzzMismatch("the copy a repair keeps differs from the DataFile before it");
    }
    for (const RecordedMessage& message : fast.messages) {
        if (message.text.find("Error(s) were corrected") != std::string::npos &&
            fast.keptCopies == 0) {
            FuzzMismatch("Rules dropped for an invalid class, and no copy kept");
        }
    }
    const std::string fastData = ReadFileBytes(dataFile);
    const CompactionRefusal refusal = ExpectedRefusal(content);
    if (refusal != CompactionRefusal::None) {
        // Content text mode cannot read in full: the DataFile is left exactly
        // as it was, and only a loud run says why.
        if (fastData != content) {
            FuzzMismatch("a DataFile that cannot be read as Rules was changed");
        }
        if (!(fast.messages ==
              (quiet ? std::vector<RecordedMessage>{}
                     : std::vector<RecordedMessage>{RefusalMessage(refusal, dataFile.c_str())}))) {
            FuzzMismatch("refusal message");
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

// Fuzzes the DataFile reader: text mode, the reading convention, strict
// pairing and the enforcement pass, against the literal pass on a process
// table made from the input's own lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "fuzz_support.h"
#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/enforcement_pass.h"
#include "rules/requested_classes.h"
#include "rules/priority_table.h"
#include "rules_testkit.h"

// Each input becomes the DataFile and is read three ways: ReadPairedRules, LineReader tokens and
// the shared DataFileLines reading. These must agree, and then the indexed enforcement pass must
// match the literal one.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string dataFile = FuzzFile("Velloran_DEVORA.dta.txt");
    WriteFileBytes(dataFile, std::string(reinterpret_cast<const char*>(data), size));

    // Strict pairing through LineReader tokens must equal ReadPairedRules.
    std::vector<Rule> rules;
    if (!ReadPairedRules(dataFile.c_str(), &rules)) {
        FuzzMismatch("the DataFile could not be read back");
    }
    std::vector<std::string> tokens;
    bool lastMarked = false;
    FILE* file = LiteralOpenDataFile(dataFile.c_str());
    LineReader reader(file);
    LineReader::Token token;
    while (reader.Next(&token)) {
        // A token must fit a kLineLength buffer together with its terminator.
        if (strlen(token.text) >= kLineLength) {
            FuzzMismatch("token longer than a line buffer");
        }
        tokens.push_back(token.text);
        lastMarked = token.last;
    }
    fclose(file);
    // A token marked last cannot start a Rule, but it can still be the class that ends one. For
    // A,NULL,B with B marked, pathTokens is 2 and the only pair is (A,NULL). For A,HIGH with HIGH
    // marked, pathTokens is 1 and i = 0 still pairs (A,HIGH).
    size_t pathTokens = lastMarked ? tokens.size() - 1 : tokens.size();
    size_t pairs = 0;
    for (size_t i = 0; i + 1 < tokens.size() && i < pathTokens; i += 2) {
        if (pairs >= rules.size() || rules[pairs].path != tokens[i] ||
            rules[pairs].className != tokens[i + 1]) {
            FuzzMismatch("strict pairing");
        }
        ++pairs;
    }
    // This catches Rules beyond the pairs the tokens give, as well as fewer Rules than those
    // pairs.
    if (pairs != rules.size()) {
        FuzzMismatch("number of Rules");
    }

    // The requested column from the one reading a refresh shares: strict
    // pairs, the last Rule for a path winning.
    DataFileLines lines;
    if (!lines.Read(dataFile.c_str())) {
        FuzzMismatch("the shared reading could not open the DataFile");
    }
    if (lines.Count() != tokens.size() ||
        (lines.Count() > 0 && lines.IsLast(lines.Count() - 1) != lastMarked)) {
        FuzzMismatch("shared reading: number of reads or the last read");
    }
    for (size_t i = 0; i < tokens.size() && i < lines.Count(); ++i) {
        // strlen must equal the stored size, so no stored line may hold a NUL byte.
        if (tokens[i] != lines.Line(i) || strlen(lines.Line(i).data()) != lines.Line(i).size()) {
            FuzzMismatch("shared reading: a read's text");
        }
    }
    std::unordered_map<std::string, std::string> lastRule;
    // The extra key is there so that a path with no Rule is checked to be left out of the result;
    // a later Rule for a path overwrites an earlier one in lastRule.
    std::unordered_set<std::string_view> keys{"C:\\NOT RUNNING.EXE"};
    for (const Rule& rule : rules) {
        lastRule[rule.path] = rule.className;
        keys.insert(rule.path);
    }
    if (RequestedClasses(lines, keys) != lastRule) {
        FuzzMismatch("requested classes from the shared reading");
    }

    // Processes named after the input's lines, so that lines match.
    FakeProcessAccess literal;
    // The program's own path is the final token, so the exemption of its own processes is
    // exercised on a name the file contains.
    literal.ownPath = tokens.empty() ? "C:\\OWN.EXE" : tokens.back();
    uint32_t id = 4;
    // The step alternates 1 and 2, taking tokens 0,1,3,4,6,7 and so on below 24. Every index
    // divisible by 5 adds a second process under the same name with another starting class.
    for (size_t i = 0; i < tokens.size() && i < 24; i += 1 + (i % 3)) {
        literal.processes.push_back({id, tokens[i], 0x20});
        id += 4;
        if (i % 5 == 0) {
            literal.processes.push_back({id, tokens[i], 0x80});
            id += 4;
        }
    }
    FakeProcessAccess fast = literal;
    LiteralApplyRequestedPriorities(literal, literal, dataFile.c_str());
    ApplyRequestedPrioritiesFromDataFile(fast, fast, dataFile.c_str());
    if (!(fast.EventsOnOthers() == literal.EventsOnOthers())) {
        FuzzMismatch("enforcement events");
    }
    // Each handle must be closed, and a pass may query each process's path at most once.
    if (fast.openHandles != 0 || fast.pathQueries > fast.processes.size()) {
        FuzzMismatch("enforcement handles or path queries");
    }
    return 0;
}

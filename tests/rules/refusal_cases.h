#pragma once

// DataFile contents whose bytes text mode does not read as they stand. The
// compaction suite runs each through Compress & Repair; the test kit's own
// suite checks that its oracle, ExpectedRefusal, which the fuzzers and the
// bad-input suite judge the program by, finds the same in each.

#include <string>
#include <vector>

#include "rules/compaction.h"

struct RefusalCase {
    const char* name;
    std::string content;
    CompactionRefusal refusal;
};

// UTF-16 as an editor saves it ("Unicode"): a byte-order mark, and a NUL
// after every ASCII character.
inline std::string Utf16(const std::string& text) {
    std::string wide = "\xff\xfe";
    for (char c : text) {
        wide += c;
        wide += '\0';
    }
    return wide;
}

// Contents Compress & Repair must leave alone: rewritten from what text mode
// reads, part of them would be lost.
inline std::vector<RefusalCase> RefusedContents() {
    using R = CompactionRefusal;
    return {
        {"text behind a ctrl-z",
         "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n\x1a"
         "C:\\B.EXE\r\nHIGH_PRIORITY_CLASS\r\n",
         R::TextAfterEndOfFileMark},
        {"saved as UTF-16", Utf16("C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n"), R::NulBytes},
        {"one nul byte",
         std::string("C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\nC:\\B\0.EXE\r\nNULL\r\n", 43),
         R::NulBytes},
        {"carriage returns as line ends", "C:\\A.EXE\rIDLE_PRIORITY_CLASS\rC:\\B.EXE\rNULL\r",
         R::LoneCarriageReturns},
        {"one carriage return alone", "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\r\nC:\\B.EXE\r\nNULL\r\n",
         R::LoneCarriageReturns},
        {"a carriage return last", "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r", R::LoneCarriageReturns},
        {"a carriage return before the mark", "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\x1a",
         R::LoneCarriageReturns},
        {"one path line", "C:\\A.EXE\r\n", R::NoRuleRead},
        {"one line without line end", "  C:\\A.EXE  ", R::NoRuleRead},
        {"one line among blank ones", "\r\n\t\r\nIDLE_PRIORITY_CLASS\r\n \r\n", R::NoRuleRead},
        {"one line after a byte-order mark", "\xEF\xBB\xBF\r\nC:\\A.EXE\r\n", R::NoRuleRead},
    };
}

// Contents whose oddities hide nothing: a mark with nothing but line ends
// behind it, bare line feeds, a byte-order mark. Each holds the one Rule
// C:\A.EXE, IDLE.
inline std::vector<RefusalCase> HarmlessContents() {
    using R = CompactionRefusal;
    return {
        {"mark at the end", "c:\\a.exe\r\nidle_priority_class\r\n\x1a", R::None},
        {"mark, line end", "c:\\a.exe\r\nidle_priority_class\r\n\x1a\r\n \t\x1a", R::None},
        {"mark, then a carriage return alone", "c:\\a.exe\r\nidle_priority_class\r\n\x1a\r",
         R::None},
        {"bare line feeds", "c:\\a.exe\nidle_priority_class", R::None},
        {"a byte-order mark",
         "\xEF\xBB\xBF"
         "c:\\a.exe\r\nidle_priority_class\r\n",
         R::None},
    };
}

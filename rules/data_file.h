#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

constexpr char kDataFileName[] = "Velloran_DEVORA.dta.txt";
constexpr char kDataSwapName[] = "Velloran_DataSwap.txt";
// The backups rotated at Exit: the DataFile of the last Exit that changed
// it, and the one before.
constexpr char kDataFileBackupName[] = "Velloran_DEVORA.dta.txt.old";
constexpr char kDataFileOlderBackupName[] = "Velloran_DEVORA.dta.txt.old.old";
constexpr size_t kLineLength = 1040;  // line buffers; a read takes at most 1039 bytes

// Opens a file in text mode ("rt", "a+t", "w+t"): CRLF is written for every
// line feed, and CRLF or LF ends a line on reading.
FILE* OpenTextFile(const char* name, const char* mode);

// Closes the file when it goes, whichever way its reader ends (an allocation
// failure included).
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};
using ScopedFile = std::unique_ptr<FILE, FileCloser>;

// The reading convention every reader of the DataFile follows. NextPathLine
// returns false when the reading ends; a last line without a line end is never
// a path line. NextNonEmptyLine yields an empty line when the file ends first.
// Both trim and upper-case what they yield.
bool NextPathLine(FILE* file, char* line);
void NextNonEmptyLine(FILE* file, char* line);

struct Rule {
    std::string path;       // trimmed, upper-cased
    std::string className;  // trimmed, upper-cased, not validated
};

// All Rules of a DataFile, paired strictly (each path line takes the next
// non-empty line as its class line), in file order. False when the file
// cannot be opened.
bool ReadPairedRules(const char* fileName, std::vector<Rule>* rules);

// The non-empty lines of a DataFile, trimmed and upper-cased, in the units the
// reading convention works in: NextPathLine is a Next() whose line is not the
// `last` one, NextNonEmptyLine is a Next() or, when there is none, an empty line.
class LineReader {
public:
    struct Token {
        char text[kLineLength];
        bool last;  // this read reached the end of the file
    };

    explicit LineReader(FILE* file) : file_(file) {}
    bool Next(Token* token);
    // True when the reading ended on a read error rather than at the end.
    bool Failed() const { return ferror(file_) != 0; }

private:
    FILE* file_;
};

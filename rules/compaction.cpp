#include "rules/compaction.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "rules/data_file.h"
#include "rules/data_file_lines.h"
#include "rules/priority_table.h"
#include "rules/text_file.h"
#include "base/user_texts.h"

namespace {

// Every message is modal and may stay up for as long as the user likes: the
// DataFile is no longer held while it is shown.
void Say(CompactionHost& host, const char* text, MessageIcon icon) {
    host.ReleaseDataFile();
    host.ShowMessage(text, icon);
}

void ShowFileError(CompactionHost& host, const char* fileName, const char* access) {
    char text[600];
    snprintf(text, sizeof(text), kCannotOpenDataFileFormat, fileName, access);
    Say(host, text, MessageIcon::Warning);
}

// Ends the hold however the run ends.
class DataFileHold {
public:
    explicit DataFileHold(CompactionHost& host) : host_(host) {}
    ~DataFileHold() { host_.ReleaseDataFile(); }
    DataFileHold(const DataFileHold&) = delete;
    DataFileHold& operator=(const DataFileHold&) = delete;

private:
    CompactionHost& host_;
};

// A usable class: a row of the table other than NULL.
const PriorityClassEntry* ValidClass(const char* line) {
    const PriorityClassEntry* row = FindClassByName(line);
    return row && !IsNullClass(row) ? row : nullptr;
}

struct PathRecord {
    // The class of the last valid Rule for this path, as a reader that pairs
    // each line equal to the path with the line after it sees the file.
    const PriorityClassEntry* lastClass = nullptr;
    // The class of the first valid Rule for this path in strict pairing.
    const PriorityClassEntry* firstClass = nullptr;
};

// Everything compaction needs from one reading of the DataFile.
//
// The result must be the one of the two readers the file's format implies:
// the outer one pairs lines strictly (path, class, path, class...), while the
// search for a path's final class pairs a line with the next only when the
// line equals that path and otherwise moves on by one line. For a path P the
// second reader therefore pairs the first, third, fifth... line of every run
// of consecutive lines equal to P with the line after it; both readers are
// followed here in one pass.
//
// The keys are views into the one reading of the DataFile, which outlives
// the summary: no line is copied.
struct DataFileSummary {
    std::unordered_map<std::string_view, PathRecord> records;
    std::vector<std::string_view> firstPlaces;  // paths in order of their first valid Rule
    bool corrected = false;
    size_t lines = 0;       // non-blank lines
    size_t outerPairs = 0;  // Rules the outer reader paired, valid or not

    PathRecord& Record(std::string_view path) { return records[path]; }

    // A line goes without a Rule to show for it: a pair whose class names no
    // row, or lines the pairing left over at the end (a path line without
    // its class line, or without its line end).
    bool DropsLines() const { return corrected || 2 * outerPairs < lines; }

    void Read(const DataFileLines& reading) {
        lines = reading.Count();
        size_t runIndex = 0;  // position of the previous line in its run of equal lines
        bool outerOver = false;
        for (size_t index = 0; index < reading.Count(); ++index) {
            const std::string_view current = reading.Line(index);
            if (index > 0) {
                const std::string_view previous = reading.Line(index - 1);
                if (runIndex % 2 == 0) {
                    // `previous` was paired by its own search: `current` is its class.
                    if (const PriorityClassEntry* row = ValidClass(current.data())) {
                        Record(previous).lastClass = row;
                    }
                }
                if (!outerOver && index % 2 == 1) {
                    Outer(previous, current);
                }
                runIndex = previous == current ? runIndex + 1 : 0;
            }
            if (index % 2 == 0 && reading.IsLast(index)) {
                outerOver = true;  // a last line without line end is no path line
            }
        }
    }

    void Outer(std::string_view path, std::string_view className) {
        ++outerPairs;
        const PriorityClassEntry* row = FindClassByName(className.data());
        if (!row) {
            corrected = true;
            return;
        }
        if (IsNullClass(row)) {
            return;
        }
        auto inserted = records.try_emplace(path);
        PathRecord& record = inserted.first->second;
        if (!record.firstClass) {
            record.firstClass = row;
            firstPlaces.push_back(inserted.first->first);
        }
    }

    // The DataSwap's content: each path at its first place with its final
    // class, unless an earlier written line (a class line included) equals it.
    // `dropsRule` tells whether that left out a path with a valid class.
    std::string Compacted(bool* dropsRule) const {
        std::string out;
        bool classWritten[kPriorityClassCount] = {};
        *dropsRule = false;
        for (std::string_view path : firstPlaces) {
            const PriorityClassEntry* asClass = FindClassByName(path.data());
            if (asClass && classWritten[asClass - kPriorityClassTable]) {
                *dropsRule = true;
                continue;
            }
            const PathRecord& record = records.at(path);
            const PriorityClassEntry* row = record.lastClass ? record.lastClass : record.firstClass;
            classWritten[row - kPriorityClassTable] = true;
            out += path;
            out += '\n';
            out += row->canonicalName;
            out += '\n';
        }
        return out;
    }
};

bool WriteAndClose(FILE* file, const std::string& content) {
    bool written = fwrite(content.data(), 1, content.size(), file) == content.size();
    written = fflush(file) == 0 && written && !ferror(file);
    return fclose(file) == 0 && written;
}

}  // namespace

void FormatRefusalText(CompactionRefusal refusal, const char* fileName, char* text, int size) {
    const char* cause = "";
    switch (refusal) {
        case CompactionRefusal::None:
            break;
        case CompactionRefusal::TextAfterEndOfFileMark:
            cause = kRefusalTextAfterEndOfFileMark;
            break;
        case CompactionRefusal::NulBytes:
            cause = kRefusalNulBytes;
            break;
        case CompactionRefusal::LoneCarriageReturns:
            cause = kRefusalLoneCarriageReturns;
            break;
        case CompactionRefusal::NoRuleRead:
            cause = kRefusalNoRuleRead;
            break;
    }
    snprintf(text, static_cast<size_t>(size), kRefusalFormat, fileName, cause, kNoChangesSuffix);
}

namespace {

void Compact(CompactionHost& host, const CompactionFiles& files, bool quiet) {
    // Other writers wait from before the reading until the replacement: a
    // Rule another program appends meanwhile must not be replaced away.
    const DataFileHold holdEnds(host);
    ScopedFile dataFile(host.HoldDataFile(files.dataFile) ? OpenTextFile(files.dataFile, "rt")
                                                          : nullptr);
    if (!dataFile) {
        if (!quiet) {
            ShowFileError(host, files.dataFile, "reading");
        }
        return;
    }
    auto refuse = [&](CompactionRefusal refusal) {
        if (!quiet) {
            char text[600];
            FormatRefusalText(refusal, files.dataFile, text, sizeof(text));
            Say(host, text, MessageIcon::Warning);
        }
    };
    // Text mode hides whatever follows a Ctrl-Z, keeps a lone carriage return
    // inside the line, and a NUL byte ends every string it is in: the reader
    // would see fewer Rules than the file holds, and rewriting the file from
    // what it saw would delete the rest without a word. Such a file is left
    // for the user to mend.
    const TextScan scan = ScanTextFile(files.dataFile);
    CompactionRefusal refusal = CompactionRefusal::None;
    if (scan.textAfterMark) {
        refusal = CompactionRefusal::TextAfterEndOfFileMark;
    } else if (scan.nulByte) {
        refusal = CompactionRefusal::NulBytes;
    } else if (scan.loneCarriageReturn) {
        refusal = CompactionRefusal::LoneCarriageReturns;
    }
    if (refusal != CompactionRefusal::None) {
        dataFile.reset();
        refuse(refusal);
        return;
    }

    // The whole file in one reading, in large blocks.
    auto reading = std::make_unique<DataFileLines>();
    const bool opened = reading->Read(files.dataFile);
    dataFile.reset();
    DataFileSummary summary;
    summary.Read(*reading);
    bool readFailed = !opened || reading->Failed() || !scan.readable;
    if (readFailed) {
        // Half a DataFile must not replace the whole one.
        if (!quiet) {
            ShowFileError(host, files.dataFile, "reading");
        }
        return;
    }
    if (summary.lines > 0 && summary.outerPairs == 0) {
        // Text, and not one Rule in it: whatever it is, emptying the file
        // would not repair it.
        refuse(CompactionRefusal::NoRuleRead);
        return;
    }

    // The content is made before the DataSwap is opened: short of memory, the
    // run ends with both files as they were. The DataSwap is created only now,
    // so a refused or unreadable DataFile leaves the DataSwap of the last run,
    // one more copy of the Rules, as it was.
    bool dropsRule = false;
    const std::string compacted = summary.Compacted(&dropsRule);
    ScopedFile dataSwap(OpenTextFile(files.dataSwap, "w+t"));
    if (!dataSwap) {
        if (!quiet) {
            ShowFileError(host, files.dataSwap, "writing");
        }
        return;
    }
    // A DataSwap cut short by a full disk would replace the user's Rules: any
    // write or close error stops here, before the DataFile is touched.
    if (!WriteAndClose(dataSwap.release(), compacted)) {
        if (!quiet) {
            ShowFileError(host, files.dataSwap, "writing");
        }
        return;
    }

    // Lines that are no Rule a reader pairs (a line longer than one read, a
    // missing class line shifting the pairing, a class that names no row)
    // may still be a user's Rules: the file as it was stays beside the
    // DataFile, or the DataFile is not replaced at all.
    bool kept = true;
    if (summary.DropsLines() || dropsRule) {
        char copy[kLineLength + sizeof(kRepairCopySuffix)];
        const int length = snprintf(copy, sizeof(copy), "%s%s", files.dataFile, kRepairCopySuffix);
        kept = length > 0 && static_cast<size_t>(length) < sizeof(copy) &&
               host.KeepCopy(files.dataFile, copy);
    }
    const bool replaced = kept && host.ReplaceWith(files.dataSwap, files.dataFile);
    if (!replaced && !quiet) {
        Say(host, kSwapFailedText, MessageIcon::Warning);
    }
    // Nothing was corrected in a DataFile that was not replaced; a quiet run
    // has nothing else to say.
    if (summary.corrected && (replaced || !quiet)) {
        Say(host, kCompactionCorrectedText, MessageIcon::Information);
    } else if (!quiet) {
        Say(host, kCompactionDoneText, MessageIcon::Information);
    }
}

}  // namespace

void CompactDataFile(CompactionHost& host, const CompactionFiles& files, bool quiet) {
    // Short of memory the run ends before the DataFile is touched (the
    // replacement comes after the last allocation) and says nothing: a quiet
    // run may be the refresh timer's, and no exception, of any kind, may
    // reach the window procedure that runs it. A DataFile too large to read
    // is no such case: the reading fails, and a loud run says so.
    try {
        Compact(host, files, quiet);
    } catch (...) {
    }
}

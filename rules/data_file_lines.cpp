#include "rules/data_file_lines.h"

#include <cstring>
#include <memory>

#include "rules/data_file.h"
#include "rules/text_file.h"

bool DataFileLines::Read(const char* fileName) {
    text_.clear();
    starts_.clear();
    lastReachedEnd_ = false;
    FILE* file = OpenTextFile(fileName, "rt");
    if (!file) {
        return false;
    }
    // Sized once from the file: the text held is never more than the file.
    const int64_t size = FileSizeOf(fileName);
    if (size > 0 && static_cast<uint64_t>(size) < UINT32_MAX) {
        text_.reserve(static_cast<size_t>(size));
    }
    std::unique_ptr<LineReader::Token> token(new LineReader::Token);
    LineReader reader(file);
    while (reader.Next(token.get())) {
        const size_t length = strlen(token->text);
        if (text_.size() + length + 1 > UINT32_MAX) {
            break;  // offsets are 32-bit: a DataFile of 4 GB is read up to there
        }
        starts_.push_back(static_cast<uint32_t>(text_.size()));
        text_.append(token->text, length + 1);
        lastReachedEnd_ = token->last;
    }
    fclose(file);
    return true;
}

const char* DataFileWalk::NextPathLine() {
    if (next_ >= lines_.Count() || lines_.IsLast(next_)) {
        next_ = lines_.Count();
        return nullptr;
    }
    return lines_.Line(next_++);
}

const char* DataFileWalk::NextNonEmptyLine() {
    if (next_ >= lines_.Count()) {
        return "";
    }
    return lines_.Line(next_++);
}

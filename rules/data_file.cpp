#include "rules/data_file.h"

#include <cstring>

#include "base/text_helpers.h"

namespace {

// One read of at most kLineLength - 1 bytes. False when nothing could be read
// (end of file or a read error); `line` is then empty.
bool ReadOneLine(FILE* file, char* line) {
    if (!fgets(line, static_cast<int>(kLineLength), file)) {
        line[0] = '\0';
        return false;
    }
    return true;
}

// A read error ends the reading like the end of the file: without this a
// failing disk would make the readers loop for ever.
bool ReadingOver(FILE* file) {
    return feof(file) || ferror(file);
}

// Called right after the open: nothing has been read yet.
bool SkipByteOrderMark(FILE* file) {
    // Most files have none: one byte read and given back.
    const int first = getc(file);
    if (first != static_cast<unsigned char>(kByteOrderMark[0])) {
        if (first != EOF) {
            ungetc(first, file);
        }
        return true;
    }
    if (getc(file) == static_cast<unsigned char>(kByteOrderMark[1]) &&
        getc(file) == static_cast<unsigned char>(kByteOrderMark[2])) {
        return true;
    }
    // Only the whole mark is passed over: a file that merely begins with one
    // of its bytes is read from its first byte.
    return fseek(file, 0, SEEK_SET) == 0;
}

}  // namespace

FILE* OpenDataFileForReading(const char* name) {
    FILE* file = OpenTextFile(name, "rt");
    if (file && !SkipByteOrderMark(file)) {
        // Its first bytes would be lost to the reader.
        fclose(file);
        return nullptr;
    }
    return file;
}

bool NextPathLine(FILE* file, char* line) {
    for (;;) {
        if (ReadingOver(file)) {
            return false;
        }
        // A read that reaches the end of the file is not a path line: a last
        // line without its line end never starts a Rule.
        if (!ReadOneLine(file, line) || ReadingOver(file)) {
            line[0] = '\0';
            return false;
        }
        TrimWhitespace(line);
        if (line[0] != '\0') {
            ToUpperInPlace(line);
            return true;
        }
    }
}

void NextNonEmptyLine(FILE* file, char* line) {
    for (;;) {
        bool read = ReadOneLine(file, line);
        TrimWhitespace(line);
        if (line[0] != '\0' || !read || ReadingOver(file)) {
            break;
        }
    }
    ToUpperInPlace(line);
}

bool ReadPairedRules(const char* fileName, std::vector<Rule>* rules) {
    rules->clear();
    FILE* file = OpenDataFileForReading(fileName);
    if (!file) {
        return false;
    }
    char path[kLineLength];
    char className[kLineLength];
    while (NextPathLine(file, path)) {
        NextNonEmptyLine(file, className);
        if (className[0] == '\0') {
            break;
        }
        rules->push_back(Rule{path, className});
    }
    fclose(file);
    return true;
}

bool LineReader::Next(Token* token) {
    for (;;) {
        if (ReadingOver(file_)) {
            return false;
        }
        bool read = ReadOneLine(file_, token->text);
        token->last = ReadingOver(file_);
        if (!read) {
            return false;
        }
        TrimWhitespace(token->text);
        if (token->text[0] != '\0') {
            ToUpperInPlace(token->text);
            return true;
        }
    }
}

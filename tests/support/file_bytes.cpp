/*
 * Reads and writes whole files in binary mode with stdio, and checks existence through
 * std::filesystem without throwing.
 */
#include "support/file_bytes.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

bool WriteFileBytes(const std::string& name, const std::string& bytes) {
    FILE* file = fopen(name.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose is checked too, since buffered bytes may fail only when flushed; empty bytes give
    // true and an empty file.
    return fclose(file) == 0 && written;
}

std::string ReadFileBytes(const std::string& name) {
    FILE* file = fopen(name.c_str(), "rb");
    if (!file) {
        return "<missing>";
    }
    std::string bytes;
    char buffer[65536];
    size_t got;
    while ((got = fread(buffer, 1, sizeof(buffer), file)) > 0) {
        bytes.append(buffer, got);
    }
    fclose(file);
    return bytes;
}

bool FileExists(const std::string& name) {
    std::error_code ignored;
    return std::filesystem::exists(name, ignored);
}

#pragma once

// Byte-exact file access for tests (no text-mode translation), natively and
// under Wine.

#include <string>

// False when the file cannot be written in full.
bool WriteFileBytes(const std::string& name, const std::string& bytes);
// The whole file, or "<missing>" when it cannot be opened: an empty file and
// a missing one read differently.
std::string ReadFileBytes(const std::string& name);
bool FileExists(const std::string& name);

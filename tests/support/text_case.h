#pragma once

// Letter case for expectations: ASCII letters only, whatever the locale, so
// an expected text never depends on the code page the test runs under.

#include <string>

std::string AsciiUpper(std::string text);
std::string AsciiLower(std::string text);

#pragma once

// An expected text built from a format of base/user_texts.h, filled as the
// program fills it (snprintf), so that a test names the text by its constant
// and only tests/rules/user_texts_test.cpp spells it.

#include <cstdio>
#include <string>

template <typename... Args>
std::string FormattedText(const char* format, Args... args) {
    const int length = snprintf(nullptr, 0, format, args...);
    if (length <= 0) {
        return std::string();
    }
    std::string text(static_cast<size_t>(length), '\0');
    snprintf(&text[0], text.size() + 1, format, args...);
    return text;
}

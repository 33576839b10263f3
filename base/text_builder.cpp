/*
 * Builds text in a caller's buffer and keeps it terminated after each character. Once a character
 * does not fit, every later append is ignored, and Finish clears the buffer.
 */
#include "base/text_builder.h"

// Terminated from the start, so the buffer holds a valid string even if nothing is appended.
TextBuilder::TextBuilder(char* buffer, size_t size) : buffer_(buffer), size_(size) {
    buffer_[0] = '\0';
}

// With size 4, three characters fit; the fourth is refused and sets fits_ false for good.
void TextBuilder::AppendChar(char c) {
    // One byte stays free for the terminator.
    if (!fits_ || length_ + 1 >= size_) {
        fits_ = false;
        return;
    }
    buffer_[length_++] = c;
    buffer_[length_] = '\0';
}

void TextBuilder::Append(const char* text) {
    for (; *text && fits_; ++text) {
        AppendChar(*text);
    }
}

void TextBuilder::AppendHtmlEscaped(const char* text) {
    // A reference that fits only in part leaves a fragment such as "&am" until Finish empties the
    // buffer.
    for (; *text && fits_; ++text) {
        switch (*text) {
            case '&':
                Append("&amp;");
                break;
            case '<':
                Append("&lt;");
                break;
            case '>':
                Append("&gt;");
                break;
            case '"':
                Append("&quot;");
                break;
            default:
                AppendChar(*text);
                break;
        }
    }
}

bool TextBuilder::Finish() {
    if (!fits_) {
        length_ = 0;
        buffer_[0] = '\0';
    }
    return fits_;
}

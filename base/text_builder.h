#pragma once

// Appends pieces of text to a fixed buffer and remembers whether they all
// fit, so a caller can build a page or an address without counting.

#include <cstddef>

class TextBuilder {
public:
    // `size` is the buffer's size in bytes, at least 1.
    TextBuilder(char* buffer, size_t size);

    void Append(const char* text);
    // "&", "<", ">" and '"' as character references: safe both inside a
    // quoted attribute and as element text.
    void AppendHtmlEscaped(const char* text);

    // Whether everything appended so far fitted, terminator included.
    bool Fits() const { return fits_; }
    // Leaves the buffer empty when something did not fit; returns Fits().
    bool Finish();

private:
    void AppendChar(char c);

    char* buffer_;
    size_t size_;
    size_t length_ = 0;
    bool fits_ = true;
};

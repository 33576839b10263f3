/*
 * Builds the local referring page in four steps: its file name, the temporary folder it goes into,
 * its HTML text and the write that puts it on disk. The text is fixed fragments joined by a
 * TextBuilder around the escaped title and address, into the caller's buffer. ChooseTempFolder
 * checks every length against kPagePathSize before it picks a folder.
 */
#include "web/referring_page.h"

#include <cstdio>
#include <cstring>

#include "base/product.h"
#include "base/text_builder.h"
#include "web/web_addresses.h"

namespace {

constexpr char kPageFileNameSuffix[] = " - Internet Referrering Page.htm";
// The title's sizeof minus one is its length, and the suffix's sizeof adds one byte for the shared
// terminator.
static_assert(sizeof(kProductTitle) - 1 + sizeof(kPageFileNameSuffix) <= kPagePathSize,
              "the page file name must fit its buffer");

// The page around its three values. Line feeds become the platform's line
// ends when the page is written in text mode; the last line has none.
constexpr char kPageBeforeTitle[] =
    "<html>\n"
    "<head>\n"
    "<title>";
constexpr char kPageBeforeTarget[] =
    "</title>\n"
    "</head>\n"
    "\n"
    "<body>\n"
    "\n"
    "<font face=\"arial\" size=\"4\">\n"
    "\n"
    "Click to visit.....\n"
    "\n"
    "<br><br>\n"
    "\n"
    "<a href=\"";
constexpr char kPageBeforeLinkText[] = "\">";
constexpr char kPageAfterLinkText[] =
    "</a><br><br>\n"
    "\n"
    "</font>\n"
    "\n"
    "<br><br>\n"
    "\n"
    "<table border=\"0\" width=\"400\">\n"
    "<td>\n"
    "<font face=\"arial\" size=\"2\">\n"
    "[<a href=\"http://" DEVORA_MAKER_HOST
    "\">Ostrevin</a> (and it's associates) cannot be held responsible for the content of "
    "linked internet sites/pages.\n"
    "The content of linked internet sites/pages is the property of their respective owners.]\n"
    "</font>\n"
    "</td>\n"
    "</table>\n"
    "\n"
    "</body>\n"
    "</html>";

bool IsEmpty(const char* text) {
    return text == nullptr || text[0] == '\0';
}

size_t LengthOf(const char* text) {
    return text ? strlen(text) : 0;
}

}  // namespace

void BuildPageFileName(char (&fileName)[kPagePathSize]) {
    snprintf(fileName, sizeof(fileName), "%s%s", kProductTitle, kPageFileNameSuffix);
}

const char* ChooseTempFolder(const char* temp, const char* tmp, size_t fileNameLength) {
    // The folder, a backslash and the name must leave room for the terminator.
    if (fileNameLength + 2 > kPagePathSize) {
        return nullptr;
    }
    // With a 40-byte name, longest is 260 - 2 - 40 = 218: a 218-character folder, a backslash, the
    // name and the terminator fill exactly 260 bytes.
    const size_t longest = kPagePathSize - 2 - fileNameLength;
    // A too-long tmp rejects the choice even when a usable temp would have been returned.
    if (LengthOf(temp) > longest || LengthOf(tmp) > longest) {
        return nullptr;
    }
    if (!IsEmpty(temp)) {
        return temp;
    }
    if (!IsEmpty(tmp)) {
        return tmp;
    }
    return nullptr;
}

bool FormatReferringPage(const char* fileName, const char* address, char* text, size_t size) {
    TextBuilder page(text, size);
    page.Append(kPageBeforeTitle);
    page.AppendHtmlEscaped(fileName);
    page.Append(kPageBeforeTarget);
    // The same address goes in twice: once escaped for the href attribute, and once as the visible
    // link text.
    page.AppendHtmlEscaped(address);
    page.Append(kPageBeforeLinkText);
    page.AppendHtmlEscaped(address);
    page.Append(kPageAfterLinkText);
    return page.Finish();
}

bool WriteTextFile(const char* path, const char* text) {
    FILE* file = fopen(path, "w+");
    if (!file) {
        return false;
    }
    // Buffered writes may fail only when flushed: the close counts too.
    const bool written = fputs(text, file) >= 0;
    // The close runs even after a failed fputs, so the file is never left open.
    const bool closed = fclose(file) == 0;
    return written && closed;
}

#include "web/web_commands.h"

#include <shlwapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "win/message_box.h"
#include "base/user_texts.h"
#include "web/referring_page.h"
#include "web/site_addresses.h"
#include "web/target_opener.h"

namespace {

// The page text is built in full before it is written; an address too long
// for it opens directly instead.
constexpr size_t kPageTextSize = 4096;

// Writes the page for `address` and returns its path in `pagePath`; false
// when there is no usable temporary folder or the page could not be written
// in full.
bool WriteReferringPage(const char* address, char (&pagePath)[kPagePathSize]) {
    char fileName[kPagePathSize];
    BuildPageFileName(fileName);
    const char* folder = ChooseTempFolder(getenv("TEMP"), getenv("TMP"), strlen(fileName));
    if (!folder) {
        return false;
    }
    lstrcpynA(pagePath, folder, sizeof(pagePath));
    PathAddBackslashA(pagePath);
    const size_t folderLength = strlen(pagePath);
    snprintf(pagePath + folderLength, sizeof(pagePath) - folderLength, "%s", fileName);

    // An address too long for the page would end up as a broken link.
    char page[kPageTextSize];
    if (!FormatReferringPage(fileName, address, page, sizeof(page))) {
        return false;
    }
    return WriteTextFile(pagePath, page);
}

}  // namespace

void OpenViaReferringPage(const char* address) {
    if (!address) {
        return;
    }
    char pagePath[kPagePathSize];
    if (WriteReferringPage(address, pagePath)) {
        OpenTarget(pagePath);
    } else {
        OpenTarget(address);
    }
}

void RunUpdateCheck() {
    if (ShowMessage(nullptr, kUpdateCheckQuestion, MB_ICONQUESTION | MB_YESNO) != IDYES) {
        return;
    }
    char address[kAddressSize];
    BuildUpdateCheckAddress(address);
    OpenViaReferringPage(address);
}

void RunVisitSite(HWND mainWindow) {
    if (ShowMessage(mainWindow, kVisitSiteQuestion, MB_ICONQUESTION | MB_YESNO) != IDYES) {
        return;
    }
    char address[kAddressSize];
    BuildSoftwarePageAddress(address);
    OpenViaReferringPage(address);
}

#include "app/first_run.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "win/shared_resources.h"
#include "win/message_box.h"
#include "base/product.h"
#include "links/links_dialog.h"
#include "res/resource.h"
#include "base/text_helpers.h"

namespace {

// In the current folder, like the DataFile.
constexpr char kTermsFileName[] = "TermsAccepted.txt";
constexpr size_t kTextLength = 4096;

constexpr char kAcceptanceFormat[] =
    "The Terms and Conditions and Disclaimer for '%s' have been accepted.";
constexpr char kDisclaimerFormat[] =
    "%s changes the priority of other programs on this computer. A program raised to "
    "realtime priority can make the computer stop responding to the mouse and keyboard.\n\n"
    "This software comes with no warranty of any kind. You use it at your own risk.\n\n"
    "Do you accept these terms? Choose Yes to accept them, No to exit.";
constexpr char kShortcutOfferFormat[] =
    "This is the first time you have run this version of this application.\n\n"
    "Create links/shortcuts to %s?";
constexpr char kCreateErrorFormat[] =
    "ERROR: Could not create '%s' ['%s'].\n\n"
    "The terms are accepted for this run only and will be asked again at the next start.";

// Reading is enough: a read-only file that holds the acceptance still counts.
// The closing full stop is not compared.
bool AcceptanceOnRecord(const char* sentence) {
    FILE* file = fopen(kTermsFileName, "r");
    if (!file) {
        return false;
    }
    char line[kTextLength];
    const bool read = fgets(line, sizeof(line), file) != nullptr;
    fclose(file);
    if (!read) {
        return false;
    }
    TrimWhitespace(line);
    return strncmp(line, sentence, strlen(sentence) - 1) == 0;
}

bool RecordAcceptance(const char* sentence) {
    FILE* file = fopen(kTermsFileName, "w+");
    if (!file) {
        return false;
    }
    bool written = fputs(sentence, file) >= 0;
    if (fclose(file) != 0) {
        written = false;
    }
    return written;
}

}  // namespace

bool CheckTermsAccepted() {
    char sentence[kTextLength];
    char disclaimer[kTextLength];
    char offer[kTextLength];
    snprintf(sentence, sizeof(sentence), kAcceptanceFormat, kProductTitle);
    snprintf(disclaimer, sizeof(disclaimer), kDisclaimerFormat, kProductTitle);
    snprintf(offer, sizeof(offer), kShortcutOfferFormat, kProductTitle);

    if (AcceptanceOnRecord(sentence)) {
        return true;
    }
    if (ShowMessage(nullptr, disclaimer, MB_YESNO | MB_ICONWARNING) != IDYES) {
        return false;
    }
    // The user has accepted; only the record failed (a read-only file or
    // folder). Ending the program here would lock such a user out for good.
    if (!RecordAcceptance(sentence)) {
        char error[kTextLength];
        snprintf(error, sizeof(error), kCreateErrorFormat, kTermsFileName, kTermsFileName);
        ShowMessage(nullptr, error, MB_OK | MB_ICONWARNING);
    }
    if (ShowMessage(nullptr, offer, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        ShowLinksDialog(nullptr);
    }
    return true;
}

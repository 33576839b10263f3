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
#include "base/user_texts.h"

namespace {

// In the current folder, like the DataFile.
constexpr char kTermsFileName[] = "TermsAccepted.txt";
constexpr size_t kTextLength = 4096;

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
        snprintf(error, sizeof(error), kAcceptanceNotRecordedFormat, kTermsFileName,
                 kTermsFileName);
        ShowMessage(nullptr, error, MB_OK | MB_ICONWARNING);
    }
    if (ShowMessage(nullptr, offer, MB_YESNO | MB_ICONQUESTION) == IDYES) {
        ShowLinksDialog(nullptr);
    }
    return true;
}

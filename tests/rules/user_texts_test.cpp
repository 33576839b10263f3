// Every text of base/user_texts.h against its literal spelling, slips
// included. The other suites compare what the program shows with these
// constants; this table is where a changed text has to be agreed to.
#include "base/user_texts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Pairs the value the program holds with the literal it must equal; name only labels a failure.
struct PinnedText {
    const char* name;
    const char* text;
    const char* spelling;
};

// The # operator turns the constant's expression into its label, so a row for
// kEmergencyQuestions[1] is reported under exactly that text, index included. The same expression
// is also read for the value, so a row's label and the constant it checks cannot drift apart.
#define PINNED(constant, spelling) \
    { #constant, constant, spelling }

// Each spelling is written out in full, with adjacent literals joined by the compiler into one
// string. The other suites compare against the constants themselves, so a changed constant passes
// there and fails only here. Format texts are pinned raw, %s markers included, never as a
// formatted result. The three emergency questions differ only in their counter, so each index gets
// its own row.
const PinnedText kPinnedTexts[] = {
    PINNED(kOwnThreadPriorityFailedText, "FAILED SetThreadPriority()"),
    PINNED(kOwnPriorityClassFailedText, "FAILED SetPriorityClass()"),
    PINNED(kMainWindowNotCreatedText, "ERROR(S): could not create dialog."),
    PINNED(kAcceptanceFormat,
           "The Terms and Conditions and Disclaimer for '%s' have been accepted."),
    PINNED(kDisclaimerFormat,
           "%s changes the priority of other programs on this computer. A program raised to "
           "realtime priority can make the computer stop responding to the mouse and "
           "keyboard.\n\nThis software comes with no warranty of any kind. You use it at your "
           "own risk.\n\nDo you accept these terms? Choose Yes to accept them, No to exit."),
    PINNED(kShortcutOfferFormat,
           "This is the first time you have run this version of this application.\n\nCreate "
           "links/shortcuts to %s?"),
    PINNED(kAcceptanceNotRecordedFormat,
           "ERROR: Could not create '%s' ['%s'].\n\nThe terms are accepted for this run only "
           "and will be asked again at the next start."),
    PINNED(kCompactionDoneText, "Compress & Repair DataFile - DONE."),
    PINNED(kCompactionCorrectedText,
           "Compress & Repair DataFile - DONE.\n\nNOTE: Error(s) were corrected. Some "
           "applications may not have there priorities altered."),
    PINNED(kSwapFailedText,
           "ERROR(S): Failed to swap compressed datafile back.\n\nNO CHANGES HAVE BEEN MADE."),
    PINNED(kCannotOpenDataFileFormat, "ERROR(S: Could not open datafile '%s' for %s."),
    PINNED(kRefusalFormat, "ERROR(S): The datafile '%s' %s.%s"),
    PINNED(kRefusalTextAfterEndOfFileMark,
           "holds text after an end-of-file mark (Ctrl-Z), which no reader sees. Remove the "
           "mark, or move the text above it"),
    PINNED(kRefusalNulBytes,
           "holds NUL bytes: it may have been saved as Unicode. Save it as ANSI text"),
    PINNED(kRefusalLoneCarriageReturns,
           "has lines ended by a carriage return alone, which no reader takes as a line end. "
           "Save it with Windows line ends"),
    PINNED(kRefusalNoRuleRead,
           "holds text, but not one Rule (a path line, then a class line) could be read"),
    PINNED(kNoChangesSuffix, "\n\nNO CHANGES HAVE BEEN MADE."),
    PINNED(kCorruptNoticeText,
           "ERROR(S): The DataFile is corrupt in some way.\n\nPlease either delete it, or use "
           "the 'Compress & Repair DataFile' menu option."),
    PINNED(kAppendFailedText, "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'."),
    PINNED(kRuleHiddenByEndOfFileMarkText,
           "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'.\n\nIt holds text "
           "after an end-of-file mark (Ctrl-Z); a Rule added behind it would never be read. The "
           "Rule was NOT recorded."),
    PINNED(kTimerNotCreatedText, "ERROR - Could not create timer!\n\nExiting."),
    PINNED(kNoSelectionText, "ERROR(S): Could not get selected item text."),
    PINNED(kHelpText,
           "AUTOMATIC REFERSH: Automatic refresh is disabled whilst the main window is visible "
           "(select 'Refresh' from the main menu for to refresh immediately)."),
    PINNED(kEmergencyQuestions[0],
           "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS [Excluding processes "
           "set to IDLE].\n\nAre you sure? [1 of 3]"),
    PINNED(kEmergencyQuestions[1],
           "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS [Excluding processes "
           "set to IDLE].\n\nAre you sure? [2 of 3]"),
    PINNED(kEmergencyQuestions[2],
           "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS [Excluding processes "
           "set to IDLE].\n\nAre you sure? [3 of 3]"),
    PINNED(kEmergencyDoneText,
           "'Refresh' to restart the timer ['Requested Priorities' will be set again]."),
    PINNED(kChoosePriorityText, "ERROR(S): Please choose a priority level."),
    PINNED(kUnknownPriorityClassText, "ERROR: Unknown Priority Class."),
    PINNED(kPathNotInCodePageText,
           "ERROR: This program's path cannot be stored in the DataFile: it holds characters "
           "that this computer's ANSI code page cannot write, so no Rule can name it.\n\nNO "
           "CHANGES HAVE BEEN MADE."),
    PINNED(kProcessLinksQuestion, "Process the specified links?"),
    PINNED(kLinksDoneText, "Links Processing Complete."),
    PINNED(kCreateLinkErrorText, "Error creating link."),
    PINNED(kNotAFolderFormat, "'%s' is not a valid directory name. [Create Link]"),
    PINNED(kUnreadableLinkQuestionFormat,
           "The link '%s' already exists, but where it links to cannot be read.\n\nOverwrite?"),
    PINNED(kOtherLinkQuestionFormat,
           "The link '%s' already exists. It links to '%s'.\n\nOverwrite?"),
    PINNED(kUpdateCheckQuestion,
           "Check for 'Velloran_DEVORA' updates?\n\nPLEASE NOTE: This will generate a HTML page "
           "that can be checked for routed personal information by viewing the source. Your "
           "firewall will not be queried for permission."),
    PINNED(kVisitSiteQuestion,
           "Visit 'Velloran_DEVORA_[Ostrevin]' Internet Site?\n\nPLEASE NOTE: This will generate "
           "a HTML page that can be checked for routed personal information by viewing the "
           "source. Your firewall will not be queried for permission."),
};

#undef PINNED

// A text edited on purpose has to be changed in two places, the constant and its row here, or this
// test fails.
TEST(UserTexts, EachTextIsSpelledAsTheProgramHasAlwaysShownIt) {
    // EXPECT_EQ does not stop the loop, so one run reports every text that no longer matches, not
    // just the first.
    for (const PinnedText& pinned : kPinnedTexts) {
        // The trace attaches the constant's name to any failure inside this iteration and ends
        // with the loop body, since two long strings alone seldom say which constant they came
        // from.
        SCOPED_TRACE(pinned.name);
        // Both sides become std::string so the texts are compared by content; comparing the two
        // const char* values would compare addresses instead.
        EXPECT_EQ(std::string(pinned.text), std::string(pinned.spelling));
    }
}

}  // namespace

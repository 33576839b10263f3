#pragma once

// Every text the program shows in a message box, grouped by where it shows.
// The boxes' caption is the product title (base/product.h). Texts with a %s
// are snprintf formats, filled where they are shown.
//
// A few texts hold slips: "REFERSH", "ERROR(S:" (no closing parenthesis) and
// "there priorities". They are kept as the program has always shown them:
// users, their notes and their scripts may look for them as they are.
//
// tests/rules/user_texts_test.cpp pins every text to its literal bytes, so
// that an edit here is a decision, never an accident.

// --- Start-up and the first run (app/) ---

// The program's own realtime process and time-critical thread.
inline constexpr char kOwnThreadPriorityFailedText[] = "FAILED SetThreadPriority()";
inline constexpr char kOwnPriorityClassFailedText[] = "FAILED SetPriorityClass()";
inline constexpr char kMainWindowNotCreatedText[] = "ERROR(S): could not create dialog.";

// The first run: %s is the product title. The acceptance sentence is not a
// box: it is the line written to "TermsAccepted.txt", and read back at every
// start.
inline constexpr char kAcceptanceFormat[] =
    "The Terms and Conditions and Disclaimer for '%s' have been accepted.";
inline constexpr char kDisclaimerFormat[] =
    "%s changes the priority of other programs on this computer. A program raised to "
    "realtime priority can make the computer stop responding to the mouse and keyboard.\n\n"
    "This software comes with no warranty of any kind. You use it at your own risk.\n\n"
    "Do you accept these terms? Choose Yes to accept them, No to exit.";
inline constexpr char kShortcutOfferFormat[] =
    "This is the first time you have run this version of this application.\n\n"
    "Create links/shortcuts to %s?";
// Both %s are the acceptance file's name.
inline constexpr char kAcceptanceNotRecordedFormat[] =
    "ERROR: Could not create '%s' ['%s'].\n\n"
    "The terms are accepted for this run only and will be asked again at the next start.";

// --- The DataFile: Compress & Repair and adding a Rule (rules/) ---

inline constexpr char kCompactionDoneText[] = "Compress & Repair DataFile - DONE.";
inline constexpr char kCompactionCorrectedText[] =
    "Compress & Repair DataFile - DONE.\n\nNOTE: Error(s) were corrected. Some applications may "
    "not have there priorities altered.";
inline constexpr char kSwapFailedText[] =
    "ERROR(S): Failed to swap compressed datafile back.\n\nNO CHANGES HAVE BEEN MADE.";
// The file's name, then "reading" or "writing".
inline constexpr char kCannotOpenDataFileFormat[] = "ERROR(S: Could not open datafile '%s' for %s.";
// A DataFile Compress & Repair leaves for the user to mend: its name, one of
// the causes below, then kNoChangesSuffix.
inline constexpr char kRefusalFormat[] = "ERROR(S): The datafile '%s' %s.%s";
inline constexpr char kRefusalTextAfterEndOfFileMark[] =
    "holds text after an end-of-file mark (Ctrl-Z), which no reader sees. Remove the mark, or "
    "move the text above it";
inline constexpr char kRefusalNulBytes[] =
    "holds NUL bytes: it may have been saved as Unicode. Save it as ANSI text";
inline constexpr char kRefusalLoneCarriageReturns[] =
    "has lines ended by a carriage return alone, which no reader takes as a line end. Save it "
    "with Windows line ends";
inline constexpr char kRefusalNoRuleRead[] =
    "holds text, but not one Rule (a path line, then a class line) could be read";
inline constexpr char kNoChangesSuffix[] = "\n\nNO CHANGES HAVE BEEN MADE.";

// The enforcement pass, at most once a pass.
inline constexpr char kCorruptNoticeText[] =
    "ERROR(S): The DataFile is corrupt in some way.\n\nPlease either delete it, or use the "
    "'Compress & Repair DataFile' menu option.";
inline constexpr char kAppendFailedText[] =
    "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'.";
// Shown instead of writing a Rule that no reader would ever see.
inline constexpr char kRuleHiddenByEndOfFileMarkText[] =
    "ERROR(S): Could not write to data file 'Velloran_DEVORA.dta.txt'.\n\nIt holds text after an "
    "end-of-file mark (Ctrl-Z); a Rule added behind it would never be read. The Rule was NOT "
    "recorded.";

// --- The main window (ui/) ---

inline constexpr char kTimerNotCreatedText[] = "ERROR - Could not create timer!\n\nExiting.";
inline constexpr char kNoSelectionText[] = "ERROR(S): Could not get selected item text.";
inline constexpr char kHelpText[] =
    "AUTOMATIC REFERSH: Automatic refresh is disabled whilst the main window is visible (select "
    "'Refresh' from the main menu for to refresh immediately).";
// Asked one after the other; any No ends EMERGENCY before it changes a class.
inline constexpr const char* kEmergencyQuestions[] = {
    "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS [Excluding processes set to "
    "IDLE].\n\nAre you sure? [1 of 3]",
    "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS [Excluding processes set to "
    "IDLE].\n\nAre you sure? [2 of 3]",
    "EMERGENCY - Set all processes to BELOW_NORMAL_PRIORITY_CLASS [Excluding processes set to "
    "IDLE].\n\nAre you sure? [3 of 3]",
};
inline constexpr char kEmergencyDoneText[] =
    "'Refresh' to restart the timer ['Requested Priorities' will be set again].";

// --- The Set Priority dialog (ui/set_priority_dialog.cpp) ---

// Also shown by the main window's Set Priority command without a selection:
// kNoSelectionText.
inline constexpr char kChoosePriorityText[] = "ERROR(S): Please choose a priority level.";
inline constexpr char kUnknownPriorityClassText[] = "ERROR: Unknown Priority Class.";
inline constexpr char kPathNotInCodePageText[] =
    "ERROR: This program's path cannot be stored in the DataFile: it holds characters that "
    "this computer's ANSI code page cannot write, so no Rule can name it.\n\nNO CHANGES HAVE "
    "BEEN MADE.";

// --- Links (links/) ---

inline constexpr char kProcessLinksQuestion[] = "Process the specified links?";
inline constexpr char kLinksDoneText[] = "Links Processing Complete.";
inline constexpr char kCreateLinkErrorText[] = "Error creating link.";
// %s is the folder.
inline constexpr char kNotAFolderFormat[] = "'%s' is not a valid directory name. [Create Link]";
// %s is the shortcut's path; in the second, then the path it links to.
inline constexpr char kUnreadableLinkQuestionFormat[] =
    "The link '%s' already exists, but where it links to cannot be read.\n\nOverwrite?";
inline constexpr char kOtherLinkQuestionFormat[] =
    "The link '%s' already exists. It links to '%s'.\n\nOverwrite?";

// --- Web pages (web/) ---

inline constexpr char kUpdateCheckQuestion[] =
    "Check for 'Velloran_DEVORA' updates?\n\nPLEASE NOTE: This will generate a HTML page that "
    "can be checked for routed personal information by viewing the source. Your firewall will "
    "not be queried for permission.";
inline constexpr char kVisitSiteQuestion[] =
    "Visit 'Velloran_DEVORA_[Ostrevin]' Internet Site?\n\nPLEASE NOTE: This will generate a HTML "
    "page that can be checked for routed personal information by viewing the source. Your "
    "firewall will not be queried for permission.";

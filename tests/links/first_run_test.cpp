// The first-run disclaimer over every state "TermsAccepted.txt" can be in,
// with the questions answered by the test. Each case runs in a scratch
// current folder; the Links dialog it may open reads empty scratch keys.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "win/shared_resources.h"
#include "app/first_run.h"
#include "base/product.h"
#include "base/user_texts.h"
#include "link_test_support.h"
#include "support/current_folder.h"

namespace {

// Passes the value twice so a format may use it in two places; snprintf ignores an argument the
// format does not use. Output longer than 4095 characters is cut off, which is far beyond these
// one-line texts.
std::string Formatted(const char* format, const char* value) {
    char text[4096];
    snprintf(text, sizeof(text), format, value, value);
    return text;
}

// The exact line the program writes on acceptance and the text the table compares against;
// kCreateError is the warning expected when that line cannot be written.
const std::string kSentence = Formatted(kAcceptanceFormat, kProductTitle);
const std::string kOffer = Formatted(kShortcutOfferFormat, kProductTitle);
const std::string kCreateError = Formatted(kAcceptanceNotRecordedFormat, "TermsAccepted.txt");
// Sentinel for the after field: the file must still hold exactly the case's own content. A case
// that expects no file compares against "<missing>" instead.
constexpr char kUnchanged[] = "<unchanged>";

class FirstRunTest : public ::testing::Test {
protected:
    // The members are constructed in declaration order, so keys_ exists before redirect_ is
    // pointed at its keys. On destruction redirect_ restores the default keys before keys_ deletes
    // the scratch registry tree, and both run after com_ is set up and before it is torn down.
    FirstRunTest() : redirect_(keys_.User(), keys_.Machine()) {}
    void SetUp() override {
        SetUpProgramState();
        ClearLinkLocations();
    }
    void TearDown() override { ClearLinkLocations(); }

    ComScope com_;
    ScratchShellKeys keys_;
    RedirectedShellFolders redirect_;
};

// How the acceptance file is staged: absent, written with the case's content, written and then
// made read-only and locked, or replaced by a folder of the same name so that no write can
// succeed.
enum class Prepare { Missing, Content, ReadOnly, Folder };
// The boxes a case expects, in order: none, the disclaimer alone, the disclaimer then the shortcut
// offer, or the disclaimer, the write-failure warning and the offer.
enum Boxes { kNone, kDisclaimer, kDisclaimerAndOffer, kDisclaimerErrorAndOffer };

struct FileCase {
    const char* name;
    Prepare prepare;
    std::string content;
    int disclaimerAnswer;  // IDYES or IDNO when the disclaimer is expected
    Boxes boxes;
    bool result;
    std::string after;  // the file afterwards, or kUnchanged
};

// Read together, the rows show that leading blanks, a trailing line end or further text, and a
// missing full stop still pass silently. Another version, another letter case, a leading empty
// line, an empty file or an overlong line all bring the disclaimer back. For example, "other
// version, accepted" expects IDYES, the disclaimer and the offer, a true result, and kSentence
// written over the old line.
TEST_F(FirstRunTest, EveryStateOfTheAcceptanceFile) {
    const std::string otherVersion = Formatted(kAcceptanceFormat, "Velloran_DEVORA v1.0.2.6");
    const FileCase cases[] = {
        {"missing, refused", Prepare::Missing, "", IDNO, kDisclaimer, false, "<missing>"},
        {"missing, accepted", Prepare::Missing, "", IDYES, kDisclaimerAndOffer, true, kSentence},
        {"valid", Prepare::Content, kSentence, 0, kNone, true, kUnchanged},
        {"valid with blanks and tabs", Prepare::Content, " \t " + kSentence + "\t \n", 0, kNone,
         true, kUnchanged},
        {"valid with a Windows line end", Prepare::Content, kSentence + "\r\nmore\r\n", 0, kNone,
         true, kUnchanged},
        {"without the full stop", Prepare::Content, kSentence.substr(0, kSentence.size() - 1), 0,
         kNone, true, kUnchanged},
        {"followed by further text", Prepare::Content, kSentence + " And more.", 0, kNone, true,
         kUnchanged},
        {"other version, accepted", Prepare::Content, otherVersion, IDYES, kDisclaimerAndOffer,
         true, kSentence},
        {"other letter case, refused", Prepare::Content, AsciiLower(kSentence), IDNO, kDisclaimer,
         false, kUnchanged},
        {"on the second line", Prepare::Content, "\n" + kSentence, IDYES, kDisclaimerAndOffer, true,
         kSentence},
        {"empty", Prepare::Content, "", IDYES, kDisclaimerAndOffer, true, kSentence},
        {"a line far longer than the buffer", Prepare::Content, std::string(10000, 'x'), IDNO,
         kDisclaimer, false, kUnchanged},
        {"read-only, valid", Prepare::ReadOnly, kSentence, 0, kNone, true, kUnchanged},
        {"read-only, other version, accepted", Prepare::ReadOnly, otherVersion, IDYES,
         kDisclaimerErrorAndOffer, true, kUnchanged},
        {"read-only, other version, refused", Prepare::ReadOnly, otherVersion, IDNO, kDisclaimer,
         false, kUnchanged},
        {"a folder of that name, accepted", Prepare::Folder, "", IDYES, kDisclaimerErrorAndOffer,
         true, "<missing>"},
    };
    // Each case gets its own fresh current folder, so no file left by one case is seen by the
    // next.
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentScratchFolder folder;
        const std::string file = folder.Path() + "\\TermsAccepted.txt";
        // Holds the read-only attribute and lock only for this case; it is released at the reset
        // below, before the file is read back.
        std::unique_ptr<ReadOnlyFile> readOnly;
        switch (c.prepare) {
            case Prepare::Missing:
                break;
            case Prepare::Content:
                WriteFileBytes(file, c.content);
                break;
            case Prepare::ReadOnly:
                WriteFileBytes(file, c.content);
                readOnly.reset(new ReadOnlyFile(file));
                break;
            case Prepare::Folder:
                MakeFolders(file);
                break;
        }

        BoxAnswerer answerer;
        std::vector<ExpectedBox> expected;
        // The answers are queued in the order the boxes appear: the disclaimer answer, then OK for
        // the write-failure warning, then No to the offer, so that the Links dialog is never
        // opened here.
        if (c.boxes != kNone) {
            answerer.Press(c.disclaimerAnswer);
            // The disclaimer's text is taken from the box that was actually shown, so only its
            // icon, its owner and the word "realtime" are checked in this table.
            expected.push_back({"", BoxIcon::Warning, nullptr});  // text checked below
        }
        if (c.boxes == kDisclaimerErrorAndOffer) {
            answerer.Press(IDOK);
            expected.push_back({kCreateError, BoxIcon::Warning, nullptr});
        }
        if (c.boxes == kDisclaimerAndOffer || c.boxes == kDisclaimerErrorAndOffer) {
            answerer.Press(IDNO);
            expected.push_back({kOffer, BoxIcon::Question, nullptr});
        }

        EXPECT_EQ(CheckTermsAccepted(), c.result);

        // When no box appeared, expected[0] keeps its empty text and EXPECT_BOXES reports the
        // missing disclaimer.
        if (!expected.empty() && !answerer.Seen().empty()) {
            expected[0].text = answerer.Seen()[0].text;
            EXPECT_NE(answerer.Seen()[0].text.find("realtime"), std::string::npos);
        }
        EXPECT_BOXES(answerer.Seen(), expected, c.name);
        // Releases the lock and clears the read-only attribute before the contents are compared.
        readOnly.reset();
        // A path that is a folder has no bytes to compare, so the after field is not checked for
        // it.
        if (c.prepare != Prepare::Folder) {
            const std::string after = ReadFileBytes(file);
            if (c.after == kUnchanged) {
                EXPECT_EQ(after, c.content);
            } else {
                EXPECT_EQ(after, c.after);
            }
        }
    }
}

TEST_F(FirstRunTest, DisclaimerSaysWhatIsAtStakeAndAsksForYes) {
    CurrentScratchFolder folder;
    BoxAnswerer answerer;
    bool yesAndNoOnly = false;
    // Runs when the box appears: it records which buttons the box has, then posts No so that
    // CheckTermsAccepted returns false.
    answerer.Act([&](HWND box) {
        yesAndNoOnly = GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && !GetDlgItem(box, IDOK) &&
                       !GetDlgItem(box, IDCANCEL);
        PostMessageA(box, WM_COMMAND, IDNO, 0);
    });
    EXPECT_FALSE(CheckTermsAccepted());
    ASSERT_EQ(answerer.Seen().size(), 1u);
    const SeenBox& box = answerer.Seen()[0];
    EXPECT_EQ(box.caption, kProductTitle);
    EXPECT_EQ(box.icon, BoxIcon::Warning);
    EXPECT_EQ(box.owner, nullptr);
    for (const char* words :
         {kProductTitle, "priority", "realtime", "stop responding", "no warranty", "Yes"}) {
        EXPECT_NE(box.text.find(words), std::string::npos) << "missing: " << words;
    }
    EXPECT_TRUE(yesAndNoOnly);
}

// The inner scope destroys the first answerer, with its two answers for the disclaimer and the
// offer, before a fresh one checks that the second start shows no box at all.
TEST_F(FirstRunTest, WrittenAcceptanceIsAcceptedAtTheNextStart) {
    CurrentScratchFolder folder;
    {
        BoxAnswerer answerer;
        answerer.Press(IDYES);
        answerer.Press(IDNO);
        EXPECT_TRUE(CheckTermsAccepted());
        EXPECT_EQ(answerer.Seen().size(), 2u);
    }
    EXPECT_EQ(ReadFileBytes(folder.Path() + "\\TermsAccepted.txt"), kSentence)
        << "one line, no line end";
    BoxAnswerer answerer;
    EXPECT_TRUE(CheckTermsAccepted());
    EXPECT_BOXES(answerer.Seen(), {}, "second start");
}

// Started from a folder it cannot write to, the program still runs once
// the user has accepted, and says that the question will come again.
TEST_F(FirstRunTest, UnwritableFolderReportsTheFailureAndGoesOn) {
    // An empty string means neither probed folder refused a new file, so the test is skipped.
    const std::string folder = UnwritableFolder();
    if (folder.empty()) {
        GTEST_SKIP() << "no folder on this machine refuses new files";
    }
    CurrentFolder current(folder);
    BoxAnswerer answerer;
    answerer.Press(IDYES);
    // Yes to the disclaimer, OK to the write-failure warning, No to the offer.
    answerer.Press(IDOK);
    answerer.Press(IDNO);
    EXPECT_TRUE(CheckTermsAccepted());
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_BOX(answerer.Seen()[1], {kCreateError, BoxIcon::Warning, nullptr});
    EXPECT_BOX(answerer.Seen()[2], {kOffer, BoxIcon::Question, nullptr});
    EXPECT_FALSE(FileExists(folder + "\\TermsAccepted.txt"));
}

TEST_F(FirstRunTest, OfferAnsweredYesOpensTheLinksDialogWithoutOwner) {
    CurrentScratchFolder folder;
    BoxAnswerer answerer;
    // The first Yes accepts the disclaimer and the second accepts the shortcut offer; the Links
    // dialog that follows is handled by the Act callback.
    answerer.Press(IDYES);
    answerer.Press(IDYES);
    bool boxesDisabled = false;
    answerer.Act([&](HWND dialog) {
        boxesDisabled = !IsWindowEnabled(GetDlgItem(dialog, 1202));  // no folders here
        PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_TRUE(CheckTermsAccepted());
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_BOX(answerer.Seen()[1], {kOffer, BoxIcon::Question, nullptr});
    const SeenBox& dialog = answerer.Seen()[2];
    EXPECT_EQ(dialog.caption, std::string(kProductTitle) + " - Links - OSTREVIN");
    EXPECT_EQ(dialog.owner, nullptr);
    EXPECT_TRUE(boxesDisabled);
    EXPECT_EQ(ReadFileBytes(folder.Path() + "\\TermsAccepted.txt"), kSentence);
}

}  // namespace

// The test harness itself: boxes are seen, answered and their texts read, and
// the checks of what was seen fail where they should, at the caller's line.
#include "support/box_answerer.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/product.h"
#include "support/box_checks.h"

namespace {

// Presses are queued before any box appears and used first in, first out: the first MessageBoxA
// takes IDYES, the second IDNO, and the third finds the queue empty.
TEST(BoxAnswerer, AnswersMessageBoxesInOrderAndRecordsThem) {
    BoxAnswerer answerer;
    answerer.Press(IDYES);
    answerer.Press(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "first?", "Caption", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "Caption", MB_YESNO | MB_ICONWARNING), IDNO);
    // Nothing queued: closed by its own way out, and recorded as unanswered.
    EXPECT_EQ(MessageBoxA(nullptr, "third", "Caption", MB_OK | MB_ICONINFORMATION), IDOK);
    // Seen() keeps every box in the order it appeared, answered or not; the ASSERT stops the test
    // before the indexing below can run past a shorter list.
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(answerer.Seen()[0].text, "first?");
    EXPECT_EQ(answerer.Seen()[0].caption, "Caption");
    EXPECT_EQ(answerer.Seen()[0].icon, BoxIcon::Question);
    EXPECT_EQ(answerer.Seen()[1].icon, BoxIcon::Warning);
    EXPECT_EQ(answerer.Seen()[2].icon, BoxIcon::Information);
    EXPECT_TRUE(answerer.Seen()[1].answered);
    EXPECT_FALSE(answerer.Seen()[2].answered);
}

// The failures `check` reports, caught instead of failing this test.
std::vector<::testing::TestPartResult> FailuresOf(const std::function<void()>& check) {
    ::testing::TestPartResultArray caught;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &caught);
        // The fake reporter is live only inside this block and intercepts only this thread's
        // results, so failures raised by check() go into `caught` instead of failing the running
        // test; once it goes out of scope, reporting is normal again.
        check();
    }
    // Copied out of the TestPartResultArray into a vector so that callers can use size(), empty()
    // and indexing.
    std::vector<::testing::TestPartResult> failures;
    for (int i = 0; i < caught.size(); ++i) {
        failures.push_back(caught.GetTestPartResult(i));
    }
    return failures;
}

// Each case changes one field against an expectation of "Done.", Information and `owner`. The
// expectation names no caption, yet a caption other than kProductTitle still fails, so the caption
// is checked against the product's title.
TEST(BoxChecks, EachFieldThatDiffersFailsOnceAtTheCallersLine) {
    HWND owner = reinterpret_cast<HWND>(0x1234);  // compared, never used
    const SeenBox box = {nullptr, owner, kProductTitle, "Done.", BoxIcon::Information, true};
    struct Case {
        const char* name;
        SeenBox seen;
        const char* field;  // named in the one failure; nullptr: none
    };
    const Case cases[] = {
        {"alike", box, nullptr},
        {"caption", {nullptr, owner, "Caption", "Done.", BoxIcon::Information, true}, "caption"},
        {"text", {nullptr, owner, kProductTitle, "Done", BoxIcon::Information, true}, "text"},
        {"icon", {nullptr, owner, kProductTitle, "Done.", BoxIcon::Warning, true}, "icon"},
        {"owner", {nullptr, nullptr, kProductTitle, "Done.", BoxIcon::Information, true}, "owner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int line = 0;
        const auto failures = FailuresOf([&] {
            // The line of the EXPECT_BOX call itself. The failure must report this line, the
            // caller's, and not a line inside the check's own code.
            line = __LINE__ + 1;
            EXPECT_BOX(c.seen, {"Done.", BoxIcon::Information, owner}, "the case");
        });
        if (!c.field) {
            EXPECT_TRUE(failures.empty());
            continue;
        }
        // One differing field gives exactly one failure; the ASSERT also keeps failures[0] in
        // range.
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_TRUE(failures[0].nonfatally_failed());
        EXPECT_STREQ(failures[0].file_name(), __FILE__);
        EXPECT_EQ(failures[0].line_number(), line);
        const std::string message = failures[0].message();
        // The message begins with the caller's label, then the field's name, e.g. "the case, text"
        // for the text case.
        EXPECT_NE(message.find(std::string("the case, ") + c.field), std::string::npos) << message;
    }
}

// A list is compared box by box against the expected boxes in order, and each failure names the
// box's index.
TEST(BoxChecks, ListsFailOnAnotherNumberOfBoxesAndNameTheBoxThatDiffers) {
    const SeenBox first = {nullptr, nullptr, kProductTitle, "One?", BoxIcon::Question, true};
    const SeenBox second = {nullptr, nullptr, kProductTitle, "Two.", BoxIcon::Warning, true};
    const std::vector<ExpectedBox> expected = {{"One?", BoxIcon::Question, nullptr},
                                               {"Two.", BoxIcon::Warning, nullptr}};

    // The same boxes in the same order give no failure.
    EXPECT_TRUE(FailuresOf([&] { EXPECT_BOXES({first, second}, expected); }).empty());

    // One box against two expected gives a single failure for the count. The boxes are not
    // compared, and the boxes that were seen are shown as "[caption] text".
    auto failures = FailuresOf([&] { EXPECT_BOXES({first}, expected, "short"); });
    ASSERT_EQ(failures.size(), 1u) << "one failure, no comparison of boxes that are not there";
    EXPECT_NE(std::string(failures[0].message()).find("[" + std::string(kProductTitle) + "] One?"),
              std::string::npos)
        << failures[0].message();

    // Swapped, both boxes differ in text and in icon, which gives four failures. Box 0's come
    // first, then box 1's, each with the label, the index and the field.
    failures = FailuresOf([&] { EXPECT_BOXES({second, first}, expected, "swapped"); });
    ASSERT_EQ(failures.size(), 4u) << "text and icon of both";
    EXPECT_NE(std::string(failures[0].message()).find("swapped: box 0, text"), std::string::npos)
        << failures[0].message();
    EXPECT_NE(std::string(failures[3].message()).find("swapped: box 1, icon"), std::string::npos)
        << failures[3].message();
}

}  // namespace

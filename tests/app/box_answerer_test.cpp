// The test harness itself: boxes are seen, answered and their texts read.
#include "support/box_answerer.h"

#include <gtest/gtest.h>

namespace {

TEST(BoxAnswerer, AnswersMessageBoxesInOrderAndRecordsThem) {
    BoxAnswerer answerer;
    answerer.Press(IDYES);
    answerer.Press(IDNO);
    EXPECT_EQ(MessageBoxA(nullptr, "first?", "Caption", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(MessageBoxA(nullptr, "second", "Caption", MB_YESNO | MB_ICONWARNING), IDNO);
    // Nothing queued: closed by its own way out, and recorded as unanswered.
    EXPECT_EQ(MessageBoxA(nullptr, "third", "Caption", MB_OK | MB_ICONINFORMATION), IDOK);
    ASSERT_EQ(answerer.Seen().size(), 3u);
    EXPECT_EQ(answerer.Seen()[0].text, "first?");
    EXPECT_EQ(answerer.Seen()[0].caption, "Caption");
    EXPECT_EQ(answerer.Seen()[0].icon, BoxIcon::Question);
    EXPECT_EQ(answerer.Seen()[1].icon, BoxIcon::Warning);
    EXPECT_EQ(answerer.Seen()[2].icon, BoxIcon::Information);
    EXPECT_TRUE(answerer.Seen()[1].answered);
    EXPECT_FALSE(answerer.Seen()[2].answered);
}

}  // namespace

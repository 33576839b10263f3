// The test kit's own checks: ExpectedRefusal re-derives, from the bytes alone,
// what Compress & Repair's scan finds in a DataFile. The fuzzers and the
// bad-input suite judge the program by it, so it must find what the
// compaction suite shows the program finding, case by case.
#include <gtest/gtest.h>

#include "refusal_cases.h"
#include "rules_testkit.h"

namespace {

TEST(ExpectedRefusalTest, FindsTheProgramsReasonInEveryContentItLeavesAlone) {
    for (const RefusalCase& c : RefusedContents()) {
        EXPECT_EQ(ExpectedRefusal(c.content), c.refusal) << c.name;
    }
}

TEST(ExpectedRefusalTest, FindsNothingInContentTextModeReadsInFull) {
    for (const RefusalCase& c : HarmlessContents()) {
        EXPECT_EQ(ExpectedRefusal(c.content), CompactionRefusal::None) << c.name;
    }
}

}  // namespace

/*
 * Checks the priority-class table's layout and its lookups by name, by text and by value, each
 * case giving the expected row index or -1 for none.
 */
#include "rules/priority_table.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class PriorityTableTest : public ::testing::Test {
protected:
    static int Row(const PriorityClassEntry* entry) {
        return entry ? static_cast<int>(entry - kPriorityClassTable) : -1;
    }
};

TEST_F(PriorityTableTest, RowsRankByAsterisksAndImageIndex) {
    for (const PriorityClassEntry& entry : kPriorityClassTable) {
        if (IsNullClass(&entry)) {
            EXPECT_EQ(entry.imageIndex, 2);
            EXPECT_EQ(entry.classValue, 0x20u);
            continue;
        }
        // strspn counts the leading asterisks: for "*** NORMAL_PRIORITY_CLASS" stars is 3, so the
        // image index must be 2, a blank must stand at displayName[3], and the canonical name
        // starts at displayName + 4.
        int stars = static_cast<int>(strspn(entry.displayName, "*"));
        EXPECT_EQ(entry.imageIndex, stars - 1) << entry.canonicalName;
        EXPECT_STREQ(entry.displayName + stars + 1, entry.canonicalName);
        EXPECT_EQ(entry.displayName[stars], ' ') << entry.canonicalName;
    }
    // The rows stand in alphabetical order of their canonical names.
    for (int row = 1; row < kPriorityClassCount; ++row) {
        EXPECT_LT(strcmp(kPriorityClassTable[row - 1].canonicalName,
                         kPriorityClassTable[row].canonicalName),
                  0);
    }
}

TEST_F(PriorityTableTest, LookupsFindTheFirstMatchingRow) {
    struct Case {
        const char* text;
        int byName;
        int byText;
    } const cases[] = {
        {"NORMAL_PRIORITY_CLASS", 4, 4},
        {"normal_priority_class", -1, -1},
        {"NULL", 5, 5},
        {"** BELOW_NORMAL_PRIORITY_CLASS", -1, 1},
        {"BELOW_NORMAL_PRIORITY_CLASS", 1, 1},
        {"**BELOW_NORMAL_PRIORITY_CLASS", -1, -1},
        {"****** REALTIME_PRIORITY_CLASS", -1, 6},
        {"", -1, -1},
        {"FAST", -1, -1},
    };
    // FindClassByName takes only an exact canonical name; FindClassByText also takes the display
    // form, asterisks and one blank included, as the BELOW_NORMAL and REALTIME cases show.
    for (const Case& c : cases) {
        EXPECT_EQ(Row(FindClassByName(c.text)), c.byName) << c.text;
        EXPECT_EQ(Row(FindClassByText(c.text)), c.byText) << c.text;
    }
}

TEST_F(PriorityTableTest, ValueLookupNeverYieldsNull) {
    struct Case {
        uint32_t value;
        int row;
    } const cases[] = {
        {0x20, 4}, {0x40, 3}, {0x80, 2}, {0x100, 6}, {0x4000, 1}, {0x8000, 0}, {0, -1}, {0x10, -1},
    };
    // NULL shares 0x20 with NORMAL, yet the lookup by value gives row 4, never the NULL row 5;
    // unknown values such as 0 or 0x10 give none.
    for (const Case& c : cases) {
        EXPECT_EQ(Row(FindClassByValue(c.value)), c.row) << std::hex << c.value;
    }
    EXPECT_STREQ(FindClassByValue(0x20)->displayName, "*** NORMAL_PRIORITY_CLASS");
}

}  // namespace

/*
 * Compares SeenBox records with ExpectedBox values through gtest, reporting each mismatch at the
 * caller's file and line under a label naming the case and box index. Each caption is checked
 * against kProductTitle rather than an expected field.
 */
#include "support/box_checks.h"

#include <gtest/gtest.h>

#include "base/product.h"

namespace {

// e.g. what "save" and index 2 give "save: box 2"; an empty what gives "box 2".
std::string Named(const std::string& what, size_t index) {
    return (what.empty() ? std::string() : what + ": ") + "box " + std::to_string(index);
}

template <typename Value>
void ExpectField(const char* file, int line, const std::string& box, const char* field,
                 const Value& seen, const Value& expected) {
    // Needs only == and a gtest printer; one box can add up to four failures, one per field.
    if (!(seen == expected)) {
        ADD_FAILURE_AT(file, line)
            << box << ", " << field << "\n    seen: " << ::testing::PrintToString(seen)
            << "\n  expected: " << ::testing::PrintToString(expected);
    }
}

void ExpectOne(const char* file, int line, const SeenBox& seen, const ExpectedBox& expected,
               const std::string& box) {
    ExpectField(file, line, box, "caption", seen.caption, std::string(kProductTitle));
    ExpectField(file, line, box, "text", seen.text, expected.text);
    ExpectField(file, line, box, "icon", seen.icon, expected.icon);
    ExpectField(file, line, box, "owner", seen.owner, expected.owner);
}

}  // namespace

void ExpectBoxAt(const char* file, int line, const SeenBox& seen, const ExpectedBox& expected,
                 const std::string& what) {
    ExpectOne(file, line, seen, expected, what.empty() ? "box" : what);
}

void ExpectBoxesAt(const char* file, int line, const std::vector<SeenBox>& seen,
                   const std::vector<ExpectedBox>& expected, const std::string& what) {
    // On a count mismatch no pair is compared, since matching by index would be misaligned; every
    // seen caption and text is listed instead.
    if (seen.size() != expected.size()) {
        std::string all;
        for (const SeenBox& box : seen) {
            all += "\n  [" + box.caption + "] " + box.text;
        }
        ADD_FAILURE_AT(file, line)
            << (what.empty() ? "" : what + ": ") << seen.size() << " boxes seen, "
            << expected.size() << " expected; seen:" << all;
        return;
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        ExpectOne(file, line, seen[i], expected[i], Named(what, i));
    }
}

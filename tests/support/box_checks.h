#pragma once

// Checks of the message boxes a BoxAnswerer saw, reported at the file and
// line of the test that checks. Every message box of the program carries the
// product title as its caption, so the caption is always checked too.
//
//   EXPECT_BOX(seen[1], {kUnknownPriorityClassText, BoxIcon::Warning, dialog});
//   EXPECT_BOXES(answerer.Seen(), {{question, BoxIcon::Question, owner}}, "case name");
//
// (Macros over all their arguments, so that braced lists may hold commas.)

#include <windows.h>

#include <string>
#include <vector>

#include "support/box_answerer.h"

// What a test expects of one message box.
struct ExpectedBox {
    std::string text;
    BoxIcon icon;
    HWND owner;
};

// One box; `what` names the case in the failure.
void ExpectBoxAt(const char* file, int line, const SeenBox& seen, const ExpectedBox& expected,
                 const std::string& what = std::string());
// The boxes seen, in order, against those expected: as many, each alike.
void ExpectBoxesAt(const char* file, int line, const std::vector<SeenBox>& seen,
                   const std::vector<ExpectedBox>& expected,
                   const std::string& what = std::string());

#define EXPECT_BOX(...) ExpectBoxAt(__FILE__, __LINE__, __VA_ARGS__)
#define EXPECT_BOXES(...) ExpectBoxesAt(__FILE__, __LINE__, __VA_ARGS__)

#pragma once

#include <cstdint>

// The four names of a priority class: the canonical name stored in the
// DataFile, the display name shown to the user, the Win32 class value and the
// index of its icon in the priority image list.
struct PriorityClassEntry {
    char canonicalName[50];
    char displayName[50];
    uint32_t classValue;
    int32_t imageIndex;
};

constexpr int kPriorityClassCount = 7;
constexpr int kNullClassRow = 5;  // "NULL": a Rule that asks for no change

// Alphabetical by canonical name; the asterisks rank the classes. A constant,
// so that no lookup can run before the table is there.
inline constexpr PriorityClassEntry kPriorityClassTable[kPriorityClassCount] = {
    {"ABOVE_NORMAL_PRIORITY_CLASS", "**** ABOVE_NORMAL_PRIORITY_CLASS", 0x8000, 3},
    {"BELOW_NORMAL_PRIORITY_CLASS", "** BELOW_NORMAL_PRIORITY_CLASS", 0x4000, 1},
    {"HIGH_PRIORITY_CLASS", "***** HIGH_PRIORITY_CLASS", 0x80, 4},
    {"IDLE_PRIORITY_CLASS", "* IDLE_PRIORITY_CLASS", 0x40, 0},
    {"NORMAL_PRIORITY_CLASS", "*** NORMAL_PRIORITY_CLASS", 0x20, 2},
    {"NULL", "NULL", 0x20, 2},
    {"REALTIME_PRIORITY_CLASS", "****** REALTIME_PRIORITY_CLASS", 0x100, 5},
};

// First row, in row order, whose canonical name equals the text byte for byte.
const PriorityClassEntry* FindClassByName(const char* text);
// First row whose display name or canonical name equals the text.
const PriorityClassEntry* FindClassByText(const char* text);
// First row whose class value equals the value: 0x20 gives NORMAL, never NULL.
const PriorityClassEntry* FindClassByValue(uint32_t classValue);

inline bool IsNullClass(const PriorityClassEntry* entry) {
    return entry == &kPriorityClassTable[kNullClassRow];
}

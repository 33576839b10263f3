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

// Zero until InitPriorityClassTable fills it; constant afterwards.
extern PriorityClassEntry gPriorityClassTable[kPriorityClassCount];

void InitPriorityClassTable();

// First row, in row order, whose canonical name equals the text byte for byte.
const PriorityClassEntry* FindClassByName(const char* text);
// First row whose display name or canonical name equals the text.
const PriorityClassEntry* FindClassByText(const char* text);
// First row whose class value equals the value: 0x20 gives NORMAL, never NULL.
const PriorityClassEntry* FindClassByValue(uint32_t classValue);

inline bool IsNullClass(const PriorityClassEntry* entry) {
    return entry == &gPriorityClassTable[kNullClassRow];
}

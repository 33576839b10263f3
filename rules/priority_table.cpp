#include "rules/priority_table.h"

#include <cstring>

PriorityClassEntry gPriorityClassTable[kPriorityClassCount];

namespace {

struct PriorityClassSource {
    const char* canonicalName;
    const char* displayName;
    uint32_t classValue;
    int32_t imageIndex;
};

// Alphabetical by canonical name; the asterisks rank the classes.
constexpr PriorityClassSource kRows[] = {
    {"ABOVE_NORMAL_PRIORITY_CLASS", "**** ABOVE_NORMAL_PRIORITY_CLASS", 0x8000, 3},
    {"BELOW_NORMAL_PRIORITY_CLASS", "** BELOW_NORMAL_PRIORITY_CLASS", 0x4000, 1},
    {"HIGH_PRIORITY_CLASS", "***** HIGH_PRIORITY_CLASS", 0x80, 4},
    {"IDLE_PRIORITY_CLASS", "* IDLE_PRIORITY_CLASS", 0x40, 0},
    {"NORMAL_PRIORITY_CLASS", "*** NORMAL_PRIORITY_CLASS", 0x20, 2},
    {"NULL", "NULL", 0x20, 2},
    {"REALTIME_PRIORITY_CLASS", "****** REALTIME_PRIORITY_CLASS", 0x100, 5},
};
static_assert(sizeof(kRows) / sizeof(kRows[0]) == kPriorityClassCount, "seven rows");

void CopyBounded(char* target, size_t targetLength, const char* source) {
    strncpy(target, source, targetLength - 1);
    target[targetLength - 1] = '\0';
}

}  // namespace

void InitPriorityClassTable() {
    for (int row = 0; row < kPriorityClassCount; ++row) {
        PriorityClassEntry& entry = gPriorityClassTable[row];
        CopyBounded(entry.canonicalName, sizeof(entry.canonicalName), kRows[row].canonicalName);
        CopyBounded(entry.displayName, sizeof(entry.displayName), kRows[row].displayName);
        entry.classValue = kRows[row].classValue;
        entry.imageIndex = kRows[row].imageIndex;
    }
}

const PriorityClassEntry* FindClassByName(const char* text) {
    for (const PriorityClassEntry& entry : gPriorityClassTable) {
        if (strcmp(entry.canonicalName, text) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const PriorityClassEntry* FindClassByText(const char* text) {
    for (const PriorityClassEntry& entry : gPriorityClassTable) {
        if (strcmp(entry.displayName, text) == 0 || strcmp(entry.canonicalName, text) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const PriorityClassEntry* FindClassByValue(uint32_t classValue) {
    for (const PriorityClassEntry& entry : gPriorityClassTable) {
        if (entry.classValue == classValue) {
            return &entry;
        }
    }
    return nullptr;
}

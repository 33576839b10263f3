/*
 * Linear lookups over the constant priority class table, each returning a pointer into it or null;
 * rows are tried in table order, so the first match wins.
 */
#include "rules/priority_table.h"

#include <cstring>

const PriorityClassEntry* FindClassByName(const char* text) {
    for (const PriorityClassEntry& entry : kPriorityClassTable) {
        // strcmp is case-sensitive, so "null" or "high_priority_class" finds no row.
        if (strcmp(entry.canonicalName, text) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const PriorityClassEntry* FindClassByText(const char* text) {
    for (const PriorityClassEntry& entry : kPriorityClassTable) {
        if (strcmp(entry.displayName, text) == 0 || strcmp(entry.canonicalName, text) == 0) {
            return &entry;
        }
    }
    return nullptr;
}

const PriorityClassEntry* FindClassByValue(uint32_t classValue) {
    for (const PriorityClassEntry& entry : kPriorityClassTable) {
        if (entry.classValue == classValue) {
            return &entry;
        }
    }
    return nullptr;
}

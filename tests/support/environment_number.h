#pragma once

// A number a script passes to a suite through the environment (trials,
// rounds, seeds), or `fallback` when it is unset or empty.

#include <cstdlib>

inline int EnvironmentNumber(const char* name, int fallback) {
    const char* value = getenv(name);
    return value && *value ? atoi(value) : fallback;
}

#pragma once

#include "rules/process_access.h"

// The two passes over the running processes, on any ProcessAccess.

// Gives the first running process that matches each Rule of `dataFileName`
// its class, reading every process's path once per pass.
void ApplyRequestedPrioritiesThrough(ProcessAccess& system, const char* dataFileName);

void EmergencyLowerAllThrough(ProcessAccess& system);

#pragma once

// The first-run disclaimer: true when this version's terms are accepted
// (already, or now), false when the program must end.
bool CheckTermsAccepted();

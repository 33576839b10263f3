#pragma once

// How long the program waits for a file that another program holds for a
// moment: a virus scanner, the search indexer or a cloud client opening a
// file just written, or another writer of the DataFile. About a second in
// all, in blocking waits between the tries; a hold longer than that is
// reported as the failure it is.
constexpr int kShortHoldTries = 20;
constexpr unsigned kShortHoldWaitMilliseconds = 50;

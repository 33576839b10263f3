#pragma once

// The referring page: a small local HTML page that shows a web address as a
// link, so the user sees where a command leads before following it. Nothing
// here needs Win32; the commands that open the page live in web_commands.

#include <cstddef>

// Folder and file names built from system values fit in this many bytes.
constexpr size_t kPagePathSize = 260;

// "<product title> - Internet Referrering Page.htm". The name is part of
// what users may have bookmarked or cleaned up by hand: keep it stable.
void BuildPageFileName(char (&fileName)[kPagePathSize]);

// The temporary folder the page goes to: `temp`, or `tmp` when `temp` is
// empty (null counts as empty). Null when both are empty, or when either
// value is too long for itself, a backslash and a name of `fileNameLength`
// to fit into kPagePathSize: the caller then opens the address itself.
// Both values are tested even though only one is used.
const char* ChooseTempFolder(const char* temp, const char* tmp, size_t fileNameLength);

// The page text, 30 lines joined by line feeds, the last without one. The
// address is the link's target and its text; the file name is the title.
// All three are HTML-escaped, so an address with "&" or a quote reads and
// links exactly as given. False, and `text` left empty, when the page does
// not fit into `size` bytes.
bool FormatReferringPage(const char* fileName, const char* address, char* text, size_t size);

// Creates or truncates `path` and writes `text` in text mode. True only when
// every byte reached the file and it closed cleanly, so a full disk never
// leaves a half page that is then opened as if it were whole.
bool WriteTextFile(const char* path, const char* text);

/*
 * Makes one private folder under the system's temporary folder on first use and registers its
 * removal at exit; FuzzFile builds paths inside it, and FuzzMismatch reports a disagreement and
 * aborts.
 */
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

void RemoveFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(FuzzFolder(), ignored);
}

}  // namespace

const std::string& FuzzFolder() {
    // Never destroyed: the removal at exit still needs it.
    static const std::string* folder = new std::string([] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "devora-fuzz-XXXXXX").string();
        // mkdtemp replaces the trailing Xs in place, so pattern then holds the folder's name.
        if (!mkdtemp(&pattern[0])) {
            perror("mkdtemp");
            abort();
        }
        return pattern;
    }());
    // Registered once, on the first call, after the folder exists.
    static const bool removeAtExit = atexit(RemoveFolder) == 0;
    (void)removeAtExit;
    return *folder;
}

std::string FuzzFile(const char* name) {
    return FuzzFolder() + "/" + name;
}

void FuzzMismatch(const char* what) {
    fprintf(stderr, "MISMATCH: %s\n", what);
    abort();
}

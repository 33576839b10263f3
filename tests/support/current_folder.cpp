#include "support/current_folder.h"

#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// The ANSI functions under Windows: the paths are the program's own, in the
// code page it uses (double-byte paths included).
std::string Current() {
#ifdef _WIN32
    std::vector<char> path(GetCurrentDirectoryA(0, nullptr) + 1, '\0');
    GetCurrentDirectoryA(static_cast<DWORD>(path.size()), path.data());
    return path.data();
#else
    std::vector<char> path(4096, '\0');
    return getcwd(path.data(), path.size()) ? path.data() : "";
#endif
}

bool Enter(const std::string& folder) {
#ifdef _WIN32
    return SetCurrentDirectoryA(folder.c_str()) != FALSE;
#else
    return chdir(folder.c_str()) == 0;
#endif
}

}  // namespace

CurrentFolder::CurrentFolder(const std::string& folder) : previous_(Current()) {
    if (!Enter(folder)) {
        throw std::runtime_error("cannot make '" + folder + "' the current folder");
    }
}

CurrentFolder::~CurrentFolder() {
    Enter(previous_);
}

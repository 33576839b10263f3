// Where the program takes its DLLs from. A download folder may hold DLLs of
// anyone's: one named like a library the program loads must never run inside
// it. The planted DLL (planted_dll.c) leaves a mark when anything loads it and
// then refuses to load.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/product.h"
#include "base/user_texts.h"
#include "app/dll_search.h"
#include "support/file_bytes.h"
#include "support/helper_process.h"
#include "support/process_windows.h"
#include "support/program_under_test.h"
#include "support/scratch_folder.h"
#include "support/text_case.h"
#include "support/formatted_text.h"

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif
#ifndef DEVORA_PLANTED_DLL
#error "DEVORA_PLANTED_DLL must name the planted DLL"
#endif

namespace {

std::string MarkOf(const std::string& dllPath) {
    return dllPath + ".loaded";
}

std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of("\\/"));
}

std::string SystemFolder() {
    char folder[MAX_PATH] = {};
    GetSystemDirectoryA(folder, sizeof(folder));
    return folder;
}

// A copy of the planted DLL at `path`, and its mark, deleted when it goes.
class PlantedDll {
public:
    explicit PlantedDll(std::string path) : path_(std::move(path)) {
        copied_ = CopyFileA(DEVORA_PLANTED_DLL, path_.c_str(), FALSE) != FALSE;
    }
    ~PlantedDll() {
        DeleteFileA(path_.c_str());
        DeleteFileA(MarkOf(path_).c_str());
    }
    PlantedDll(const PlantedDll&) = delete;
    PlantedDll& operator=(const PlantedDll&) = delete;

    bool Copied() const { return copied_; }
    const std::string& Path() const { return path_; }
    bool Loaded() const { return FileExists(MarkOf(path_)); }
    void ForgetLoad() const { DeleteFileA(MarkOf(path_).c_str()); }

private:
    std::string path_;
    bool copied_ = false;
};

// The program's main window once its start-up has made it, or null when the
// process ended first or nothing came within the (generous) time.
HWND WaitForMainWindow(const OwnedProcess& program) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 30000) {
        if (HWND main = FindWindowOf(program.Id(), nullptr, kMainTitle)) {
            return main;
        }
        if (!program.Running()) {
            return nullptr;
        }
        Sleep(50);
    }
    return nullptr;
}

// The full paths of the modules loaded into `process`.
std::vector<std::string> ModulesOf(HANDLE process) {
    std::vector<HMODULE> modules(512);
    DWORD bytes = 0;
    if (!EnumProcessModules(process, modules.data(),
                            static_cast<DWORD>(modules.size() * sizeof(HMODULE)), &bytes)) {
        return {};
    }
    modules.resize(bytes / sizeof(HMODULE) < modules.size() ? bytes / sizeof(HMODULE)
                                                            : modules.size());
    std::vector<std::string> paths;
    for (HMODULE module : modules) {
        char path[MAX_PATH] = {};
        if (GetModuleFileNameExA(process, module, path, sizeof(path))) {
            paths.push_back(path);
        }
    }
    return paths;
}

// Windows looks for a DLL that is not one of its known DLLs, and that no
// manifest redirects, in the program's folder first. Wine does the same for
// a library whose native version it is told to prefer.
TEST(DllSearch, AComctl32BesideTheProgramIsNeverLoaded) {
    CurrentScratchFolder folder;
    const std::string program = folder.Path() + "\\Velloran_DEVORA.exe";
    ASSERT_TRUE(CopyFileA(DEVORA_PROGRAM_EXE, program.c_str(), FALSE));
    const PlantedDll planted(folder.Path() + "\\comctl32.dll");
    ASSERT_TRUE(planted.Copied());
    ASSERT_TRUE(WriteFileBytes("TermsAccepted.txt", kAcceptance));
    ASSERT_TRUE(WriteFileBytes("Velloran_DEVORA.dta.txt", ""));

    // Wine takes a DLL's load order from the environment a process starts
    // with, which CTest gives this suite (tests/app/CMakeLists.txt).
    const char* overrides = getenv("WINEDLLOVERRIDES");
    ASSERT_TRUE(overrides && strstr(overrides, "comctl32=n,b") && strstr(overrides, "winedbg"))
        << "run with WINEDLLOVERRIDES=comctl32=n,b;winedbg.exe=d, as ctest does";
    OwnedProcess running;
    ASSERT_TRUE(running.Start("\"" + program + "\""));

    const HWND main = WaitForMainWindow(running);
    DWORD exitCode = 0;
    GetExitCodeProcess(running.Handle(), &exitCode);
    EXPECT_FALSE(planted.Loaded()) << "the planted comctl32.dll ran inside the program";
    ASSERT_NE(main, nullptr) << "the program did not start; exit code 0x" << std::hex << exitCode;

    // Its list view and image list come from the system's comctl32.
    bool haveCommonControls = false;
    for (const std::string& module : ModulesOf(running.Handle())) {
        EXPECT_FALSE(AsciiLower(FolderOf(module)) == AsciiLower(folder.Path()) &&
                     AsciiLower(module) != AsciiLower(program))
            << module << " was loaded from the program's folder";
        if (AsciiLower(module.substr(module.find_last_of('\\') + 1)) == "comctl32.dll") {
            haveCommonControls = true;
            EXPECT_EQ(AsciiLower(FolderOf(module)), AsciiLower(SystemFolder()));
        }
    }
    EXPECT_TRUE(haveCommonControls) << "no comctl32 in the running program";

    ASSERT_TRUE(PostMessageA(main, WM_COMMAND, MAKEWPARAM(kExitCommand, 0), 0));
    ASSERT_EQ(WaitForSingleObject(running.Handle(), 15000), WAIT_OBJECT_0) << "did not exit";
    GetExitCodeProcess(running.Handle(), &exitCode);
    EXPECT_EQ(exitCode, 1u);
}

// What the program and the system DLLs load by name once the program runs
// (COM servers, shell extensions) is taken from the system folder only: not
// from the program's folder, not from the current folder (the user's, with
// the DataFile). Last in this suite: the limit holds for the rest of the
// process.
TEST(DllSearch, OnceLimitedNothingIsTakenFromTheProgramOrCurrentFolder) {
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, sizeof(self));
    CurrentScratchFolder current;
    struct Case {
        const char* where;
        PlantedDll dll;
    };
    Case cases[] = {
        {"the program's folder", PlantedDll(FolderOf(self) + "\\devora_probe_beside.dll")},
        {"the current folder", PlantedDll(current.Path() + "\\devora_probe_current.dll")},
    };
    auto nameOf = [](const PlantedDll& dll) {
        return dll.Path().substr(dll.Path().find_last_of('\\') + 1);
    };

    // As the search stands at start: both are found (and refuse to load).
    for (const Case& c : cases) {
        ASSERT_TRUE(c.dll.Copied()) << c.where;
        EXPECT_EQ(LoadLibraryA(nameOf(c.dll).c_str()), nullptr) << c.where;
        EXPECT_TRUE(c.dll.Loaded())
            << "a bare name is not looked for in " << c.where << ": this test shows nothing";
        c.dll.ForgetLoad();
    }

    LimitDllSearchToSystemFolder();
    for (const Case& c : cases) {
        EXPECT_EQ(LoadLibraryA(nameOf(c.dll).c_str()), nullptr) << c.where;
        EXPECT_FALSE(c.dll.Loaded()) << "taken from " << c.where;
    }
    // The system folder itself is still searched.
    EXPECT_NE(GetModuleHandleA("kernel32.dll"), nullptr);
    EXPECT_NE(LoadLibraryA("version.dll"), nullptr);
}

}  // namespace

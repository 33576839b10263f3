// One program per folder: the names that stand for a folder, and the real
// executable started twice from one folder and once from another.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "base/product.h"
#include "base/user_texts.h"
#include "app/single_instance.h"
#include "support/helper_process.h"
#include "support/process_windows.h"
#include "support/program_under_test.h"
#include "support/scratch_folder.h"
#include "support/wait_for.h"
#include "support/formatted_text.h"

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif

namespace {

// Generous: Wine starts processes slowly on a busy machine.
constexpr DWORD kStartMs = 30000;

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    const int length =
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size()));
    wide.resize(length > 0 ? length - 1 : 0);
    return wide;
}

std::wstring UpperW(std::wstring text) {
    CharUpperBuffW(&text[0], static_cast<DWORD>(text.size()));
    return text;
}

// The folder's name as the current folder of a test, for the duration.
class CurrentFolderW {
public:
    explicit CurrentFolderW(const std::wstring& folder) {
        wchar_t previous[MAX_PATH * 4];
        GetCurrentDirectoryW(MAX_PATH * 4, previous);
        previous_ = previous;
        entered_ = SetCurrentDirectoryW(folder.c_str()) != FALSE;
    }
    ~CurrentFolderW() { SetCurrentDirectoryW(previous_.c_str()); }
    bool Entered() const { return entered_; }

private:
    std::wstring previous_;
    bool entered_ = false;
};

std::wstring NameOfCurrentFolder(const std::wstring& spelling) {
    CurrentFolderW current(spelling);
    EXPECT_TRUE(current.Entered()) << "cannot enter the folder";
    return FolderInstanceName(CurrentFolderIdentity());
}

TEST(FolderInstanceName, SpellingsOfOneFolderGiveOneNameAndOtherFoldersOthers) {
    struct Case {
        const wchar_t* name;
        const wchar_t* a;
        const wchar_t* b;
        bool same;
    };
    const Case cases[] = {
        {L"letter case", L"C:\\Users\\Ann\\Tools", L"c:\\USERS\\ann\\tOOLS", true},
        {L"trailing backslash", L"C:\\Users\\Ann\\Tools", L"C:\\Users\\Ann\\Tools\\", true},
        {L"both, and two backslashes", L"C:\\Users\\Ann\\Tools", L"c:\\users\\ann\\tools\\\\",
         true},
        {L"letters beyond ASCII", L"C:\\\x00C4rger\\\x03A3", L"C:\\\x00E4RGER\\\x03C3", true},
        {L"a drive's root", L"D:\\", L"d:", true},
        {L"another folder", L"C:\\Users\\Ann\\Tools", L"C:\\Users\\Ann\\Tools2", false},
        {L"another drive", L"C:\\Tools", L"D:\\Tools", false},
        {L"a parent", L"C:\\Users\\Ann\\Tools", L"C:\\Users\\Ann", false},
        // Both read as "???" in the ANSI code page.
        {L"names outside the code page", L"C:\\\x65E5\x672C\x8A9E", L"C:\\\x4E2D\x6587\x5B57",
         false},
        {L"network shares", L"\\\\server\\share\\Tools", L"\\\\server\\other\\Tools", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name);
        const std::wstring a = FolderInstanceName(c.a);
        const std::wstring b = FolderInstanceName(c.b);
        EXPECT_EQ(a == b, c.same);
        // A name in the session's namespace, with no further backslash, well
        // within the length a kernel object's name may have.
        for (const std::wstring& name : {a, b}) {
            ASSERT_EQ(name.compare(0, 6, L"Local\\"), 0);
            EXPECT_EQ(name.find(L'\\', 6), std::wstring::npos);
            EXPECT_LT(name.size(), static_cast<size_t>(MAX_PATH));
            // 64 bits of hash, in digits both builds write alike.
            const std::wstring prefix = L"Local\\Velloran_DEVORA-";
            ASSERT_EQ(name.compare(0, prefix.size(), prefix), 0);
            const std::wstring digits = name.substr(prefix.size());
            EXPECT_EQ(digits.size(), 16u);
            EXPECT_EQ(digits.find_first_not_of(L"0123456789ABCDEF"), std::wstring::npos);
        }
    }
}

TEST(FolderInstanceName, ACurrentFolderEnteredByAnyOfItsNamesGivesOneName) {
    ScratchFolder scratch;
    const std::wstring folder = Wide(scratch.MakeFolder("Program Tools"));
    const std::wstring sibling = Wide(scratch.MakeFolder("Program Tools2"));
    const std::wstring japanese = Wide(scratch.Path()) + L"\\\x65E5\x672C\x8A9E";
    const std::wstring chinese = Wide(scratch.Path()) + L"\\\x4E2D\x6587\x5B57";
    ASSERT_TRUE(CreateDirectoryW(japanese.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(chinese.c_str(), nullptr));
    wchar_t shortName[MAX_PATH * 2] = {};
    GetShortPathNameW(folder.c_str(), shortName, MAX_PATH * 2);

    const std::wstring name = NameOfCurrentFolder(folder);
    struct Spelling {
        const char* name;
        std::wstring path;
    };
    const Spelling same[] = {
        {"upper case with a trailing backslash", UpperW(folder) + L"\\"},
        {"through its parent", folder + L"\\..\\Program Tools"},
        {"its short name", shortName},
    };
    ASSERT_NE(std::wstring(shortName), folder) << "no short name to try";
    for (const Spelling& s : same) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(NameOfCurrentFolder(s.path), name);
    }
    EXPECT_NE(NameOfCurrentFolder(sibling), name);
    EXPECT_NE(NameOfCurrentFolder(japanese), NameOfCurrentFolder(chinese))
        << "two folders the code page cannot write apart";
}

// The real program, started with `folder` as its current folder (a UTF-16
// name: it may lie outside the code page).
OwnedProcess StartProgramIn(const std::wstring& folder) {
    const std::wstring exe = Wide(Backslashes(DEVORA_PROGRAM_EXE));
    std::wstring line = L"\"" + exe + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(exe.c_str(), &line[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS,
                        nullptr, folder.c_str(), &startup, &info)) {
        ADD_FAILURE() << "cannot start the program, error " << GetLastError();
        return OwnedProcess();
    }
    CloseHandle(info.hThread);
    return OwnedProcess(info.hProcess);
}

HWND WaitForMainWindow(const OwnedProcess& program) {
    HWND main = nullptr;
    WaitFor([&] { return (main = FindWindowOf(program.Id(), "#32770", kMainTitle)) != nullptr; },
            kStartMs);
    return main;
}

// Ends the program through Exit, as its menus do; its result.
DWORD ExitProgram(const OwnedProcess& program, HWND main) {
    PostMessageA(main, WM_COMMAND, MAKEWPARAM(kExitCommand, 0), 0);
    if (WaitForSingleObject(program.Handle(), kStartMs) != WAIT_OBJECT_0) {
        return STILL_ACTIVE;
    }
    DWORD result = STILL_ACTIVE;
    GetExitCodeProcess(program.Handle(), &result);
    return result;
}

class OneProgramPerFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // Two folders whose names the ANSI code page writes alike ("???").
        first_ = Wide(scratch_.Path()) + L"\\\x65E5\x672C\x8A9E";
        other_ = Wide(scratch_.Path()) + L"\\\x4E2D\x6587\x5B57";
        ASSERT_TRUE(CreateDirectoryW(first_.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW(other_.c_str(), nullptr));
    }
    // The acceptance on record, or not, in a folder the test's own code page
    // may not name.
    static void Accept(const std::wstring& folder) {
        HANDLE file = CreateFileW((folder + L"\\TermsAccepted.txt").c_str(), GENERIC_WRITE, 0,
                                  nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(file, kAcceptance.data(), static_cast<DWORD>(kAcceptance.size()), &written,
                  nullptr);
        CloseHandle(file);
        ASSERT_EQ(written, kAcceptance.size());
    }
    static void Withdraw(const std::wstring& folder) {
        ASSERT_TRUE(DeleteFileW((folder + L"\\TermsAccepted.txt").c_str()));
    }

    ScratchFolder scratch_;
    std::wstring first_;
    std::wstring other_;
};

TEST_F(OneProgramPerFolder, ASecondStartShowsTheRunningCopyAndEndsWhileOtherFoldersRun) {
    Accept(first_);
    Accept(other_);
    OwnedProcess first = StartProgramIn(first_);
    HWND main = WaitForMainWindow(first);
    ASSERT_NE(main, nullptr) << "the first copy shows no main window";
    EXPECT_FALSE(IsWindowVisible(main)) << "it starts in the notification area";

    // Without its acceptance on record a copy that went on would ask for it
    // again: a second start must end before it looks.
    Withdraw(first_);
    OwnedProcess second = StartProgramIn(UpperW(first_) + L"\\");
    ASSERT_EQ(WaitForSingleObject(second.Handle(), kStartMs), WAIT_OBJECT_0)
        << "a second start from the same folder runs on";
    DWORD result = STILL_ACTIVE;
    GetExitCodeProcess(second.Handle(), &result);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(WaitFor([&] { return IsWindowVisible(main) != FALSE; }, kStartMs))
        << "the running copy's main window did not come up";
    EXPECT_TRUE(first.Running());

    // Another folder, another DataFile: that copy runs beside the first.
    OwnedProcess other = StartProgramIn(other_);
    HWND otherMain = WaitForMainWindow(other);
    ASSERT_NE(otherMain, nullptr) << "a copy in another folder did not run";
    EXPECT_TRUE(other.Running());
    EXPECT_FALSE(IsWindowVisible(otherMain));

    EXPECT_EQ(ExitProgram(first, main), 1u);
    EXPECT_EQ(ExitProgram(other, otherMain), 1u);

    // Once the first copy has ended its folder is free again.
    Accept(first_);
    OwnedProcess again = StartProgramIn(first_);
    HWND againMain = WaitForMainWindow(again);
    ASSERT_NE(againMain, nullptr) << "the folder stayed taken after the copy ended";
    EXPECT_EQ(ExitProgram(again, againMain), 1u);
}

TEST_F(OneProgramPerFolder, WhileTheFirstAsksForItsTermsASecondStartWaitsAndTakesOverIfDeclined) {
    OwnedProcess first = StartProgramIn(first_);
    HWND disclaimer = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] { return (disclaimer = FindWindowOf(first.Id(), "#32770", kProductTitle)) != nullptr; },
        kStartMs))
        << "the first copy shows no disclaimer";

    // There is no main window to show yet: the second start waits, unseen.
    OwnedProcess second = StartProgramIn(first_);
    Sleep(1000);
    EXPECT_TRUE(second.Running());
    EXPECT_EQ(FindWindowOf(second.Id(), "#32770", kProductTitle), nullptr) << "a second disclaimer";

    // Declined, the first copy ends, and the start that waited is the program
    // of this folder now: it asks for the terms itself.
    PostMessageA(disclaimer, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED), 0);
    ASSERT_EQ(WaitForSingleObject(first.Handle(), kStartMs), WAIT_OBJECT_0);
    HWND secondDisclaimer = nullptr;
    EXPECT_TRUE(WaitFor(
        [&] {
            return (secondDisclaimer = FindWindowOf(second.Id(), "#32770", kProductTitle)) !=
                   nullptr;
        },
        kStartMs))
        << "the waiting start did not take the folder over";

    // A third start while that disclaimer stays up ends after its wait,
    // without a box of its own.
    OwnedProcess third = StartProgramIn(first_);
    ASSERT_EQ(WaitForSingleObject(third.Handle(), kStartMs), WAIT_OBJECT_0)
        << "a start waited for ever";
    DWORD result = STILL_ACTIVE;
    GetExitCodeProcess(third.Handle(), &result);
    EXPECT_EQ(result, 0u);
    EXPECT_TRUE(second.Running());
}

}  // namespace

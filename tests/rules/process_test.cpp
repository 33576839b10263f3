// Enforcement and the emergency pass on real processes: copies of the sleeper
// helper started from chosen paths, classes read back through Win32.
#include <gtest/gtest.h>

#include <windows.h>
#include <psapi.h>

#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/user_texts.h"
#include "rules/data_file.h"
#include "rules/new_process_watch.h"
#include "rules/win32/enforcement.h"
#include "rules/priority_table.h"
#include "rules/process_access.h"
#include "rules/win32/win32_process_access.h"
#include "rules_testkit.h"
#include "support/box_checks.h"
#include "support/current_folder.h"
#include "support/failing_allocation.h"
#include "support/helper_process.h"
#include "support/text_case.h"

namespace {

DWORD ClassOf(DWORD id) {
    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, id);
    if (!process) {
        return 0;
    }
    DWORD value = GetPriorityClass(process);
    CloseHandle(process);
    return value;
}

void SetClassOf(DWORD id, DWORD value) {
    HANDLE process = OpenProcess(PROCESS_SET_INFORMATION, FALSE, id);
    ASSERT_NE(process, nullptr) << id;
    SetPriorityClass(process, value);
    CloseHandle(process);
}

std::vector<DWORD> EnumerationOrder() {
    std::vector<DWORD> ids(4096);
    DWORD bytes = 0;
    EnumProcesses(ids.data(), static_cast<DWORD>(ids.size() * sizeof(DWORD)), &bytes);
    ids.resize(bytes / sizeof(DWORD));
    return ids;
}

size_t PlaceOf(const std::vector<DWORD>& order, DWORD id) {
    for (size_t i = 0; i < order.size(); ++i) {
        if (order[i] == id) {
            return i;
        }
    }
    return order.size();
}

std::string OwnPath() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, sizeof(path));
    return path;
}

class ProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every process of the prefix with its class, to put back afterwards:
        // the emergency pass lowers them all.
        for (DWORD id : EnumerationOrder()) {
            if (DWORD value = ClassOf(id)) {
                classesBefore_[id] = value;
            }
        }
        char current[MAX_PATH];  // the scratch folder, entered already
        GetCurrentDirectoryA(sizeof(current), current);
        root_ = current;
        owner_ = CreateWindowA("STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
    }
    void TearDown() override {
        DestroyWindow(owner_);
        for (const auto& entry : classesBefore_) {
            HANDLE process = OpenProcess(PROCESS_SET_INFORMATION, FALSE, entry.first);
            if (process) {
                SetPriorityClass(process, entry.second);
                CloseHandle(process);
            }
        }
    }

    // `relative` inside the scratch folder; its full path.
    std::string Place(const std::string& relative) const { return root_ + "\\" + relative; }

    // Starts a copy of the sleeper at `path` (another copy if one runs
    // there already); its process id.
    DWORD Start(const std::string& path) {
        helpers_.emplace_back(path);
        EXPECT_TRUE(helpers_.back().Running()) << path << " did not start";
        return helpers_.back().Id();
    }

    NamedScratchFolder folder_{"processes"};
    CurrentFolder inFolder_{folder_.Path()};
    std::string root_;
    HWND owner_ = nullptr;
    std::map<DWORD, DWORD> classesBefore_;
    BoxAnswerer answerer_;
    std::deque<HelperProcess> helpers_;  // declared last: ended before the folder goes
};

// Paths come from the system in UTF-16 and go into the ANSI code page (1252
// in the tests' prefix) exactly or marked: never by a look-alike.
TEST(PathInCodePage, WritesAPathExactlyOrSaysItCannot) {
    ASSERT_EQ(GetACP(), 1252u) << "the cases are those of code page 1252";
    struct Case {
        const wchar_t* wide;
        uint32_t length;  // of the buffer
        PathForm form;
        const char* path;
    };
    const Case cases[] = {
        {L"C:\\caf\u00E9\\a.exe", 1040, PathForm::Exact, "C:\\caf\xE9\\a.exe"},
        {L"C:\\\u0142\\a.exe", 1040, PathForm::NotInCodePage, "C:\\?\\a.exe"},
        {L"C:\\\u65E5\u672C\u8A9E\\cjk.exe", 1040, PathForm::NotInCodePage, "C:\\???\\cjk.exe"},
        {L"", 1040, PathForm::Unreadable, ""},
        // Cut to the buffer, as the ANSI calls cut it.
        {L"C:\\abcdefgh.exe", 8, PathForm::Exact, "C:\\abcd"},
    };
    for (const Case& c : cases) {
        char path[1040];
        memset(path, 'x', sizeof(path));
        const PathForm form =
            PathInCodePage(c.wide, static_cast<uint32_t>(wcslen(c.wide)), path, c.length);
        EXPECT_EQ(static_cast<int>(form), static_cast<int>(c.form)) << c.path;
        EXPECT_EQ(std::string(path), c.path);
    }
}

// The program's own path, from GetModuleFileNameW, and its process's path,
// as the passes read it, are of one form: the program knows itself.
TEST(Win32ProcessAccessTest, OwnPathAndOwnProcessPathAreAlike) {
    Win32ProcessAccess system;
    char own[kOwnPathLength];
    ASSERT_EQ(static_cast<int>(system.QueryOwnPath(own, sizeof(own))),
              static_cast<int>(PathForm::Exact));
    EXPECT_EQ(std::string(own), OwnPath());
    ProcessHandle self = system.OpenProcess(kProcessAllAccess, false, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    char path[kProcessPathLength];
    EXPECT_EQ(system.QueryModuleFileName(self, path, sizeof(path)), strlen(own));
    EXPECT_EQ(std::string(path), own);
    // The image name, where the module's path cannot be read, is the same.
    EXPECT_EQ(static_cast<int>(system.QueryImagePath(self, path, sizeof(path))),
              static_cast<int>(PathForm::Exact));
    EXPECT_EQ(std::string(path), own);
    system.CloseHandle(self);
}

TEST_F(ProcessTest, OnlyTheFirstCopyInEnumerationOrderChanges) {
    std::string game = Place("A\\game.exe");
    DWORD one = Start(game);
    DWORD two = Start(game);
    std::vector<DWORD> order = EnumerationOrder();
    ASSERT_LT(PlaceOf(order, one), order.size());
    ASSERT_LT(PlaceOf(order, two), order.size());
    DWORD first = PlaceOf(order, one) < PlaceOf(order, two) ? one : two;
    DWORD second = first == one ? two : one;

    // The Rule in other letters and with blanks, as a hand edit leaves it.
    WriteFileBytes(kDataFileName, "  " + AsciiLower(game) + "\t\r\n\r\nhigh_priority_class\r\n");
    for (int pass = 0; pass < 2; ++pass) {
        ApplyRequestedPriorities(owner_);
        EXPECT_EQ(ClassOf(first), static_cast<DWORD>(HIGH_PRIORITY_CLASS)) << "pass " << pass;
        EXPECT_EQ(ClassOf(second), static_cast<DWORD>(NORMAL_PRIORITY_CLASS)) << "pass " << pass;
    }
    EXPECT_TRUE(answerer_.Seen().empty());
}

TEST_F(ProcessTest, RulesNamingTheProgramItselfDoNotLowerIt) {
    DWORD other = Start(Place("B\\tool.exe"));
    SetClassOf(other, NORMAL_PRIORITY_CLASS);
    WriteFileBytes(kDataFileName, OwnPath() + "\r\nIDLE_PRIORITY_CLASS\r\n" + root_ +
                                      "\\B\\tool.exe\r\nABOVE_NORMAL_PRIORITY_CLASS\r\n" +
                                      OwnPath() + "\r\nBELOW_NORMAL_PRIORITY_CLASS\r\n");
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
    ApplyRequestedPriorities(owner_);
    // Under Wine the realtime class is granted; Windows without the privilege gives high.
    DWORD own = GetPriorityClass(GetCurrentProcess());
    EXPECT_TRUE(own == REALTIME_PRIORITY_CLASS || own == HIGH_PRIORITY_CLASS) << own;
    EXPECT_EQ(ClassOf(other), static_cast<DWORD>(ABOVE_NORMAL_PRIORITY_CLASS));
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

TEST_F(ProcessTest, NullLeavesAloneAndUnknownClassesGiveOneNotice) {
    DWORD left = Start(Place("C\\left.exe"));
    DWORD bad1 = Start(Place("C\\bad1.exe"));
    DWORD bad2 = Start(Place("C\\bad2.exe"));
    DWORD after = Start(Place("C\\after.exe"));
    SetClassOf(left, HIGH_PRIORITY_CLASS);
    WriteFileBytes(kDataFileName, root_ + "\\C\\left.exe\nNULL\n" + root_ +
                                      "\\C\\bad1.exe\nFAST\n" + root_ + "\\C\\bad2.exe\nslow\n" +
                                      root_ + "\\C\\absent.exe\nWHATEVER\n" + root_ +
                                      "\\C\\after.exe\nIDLE_PRIORITY_CLASS\n");
    answerer_.Press(IDOK);
    ApplyRequestedPriorities(owner_);
    ASSERT_EQ(answerer_.Seen().size(), 1u);
    EXPECT_BOX(answerer_.Seen()[0], {kCorruptNoticeText, BoxIcon::Warning, owner_});
    EXPECT_EQ(ClassOf(left), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    EXPECT_EQ(ClassOf(bad1), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(ClassOf(bad2), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(ClassOf(after), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

TEST_F(ProcessTest, EmergencyLowersEveryClassButIdle) {
    const DWORD classes[] = {NORMAL_PRIORITY_CLASS, ABOVE_NORMAL_PRIORITY_CLASS,
                             HIGH_PRIORITY_CLASS,   REALTIME_PRIORITY_CLASS,
                             IDLE_PRIORITY_CLASS,   BELOW_NORMAL_PRIORITY_CLASS};
    std::vector<DWORD> ids;
    for (DWORD value : classes) {
        DWORD id = Start(Place("D\\p" + std::to_string(value) + ".exe"));
        SetClassOf(id, value);
        ASSERT_EQ(ClassOf(id), value);
        ids.push_back(id);
    }
    SetPriorityClass(GetCurrentProcess(), HIGH_PRIORITY_CLASS);
    EmergencyLowerAll();
    for (size_t i = 0; i < ids.size(); ++i) {
        DWORD expected =
            classes[i] == IDLE_PRIORITY_CLASS ? IDLE_PRIORITY_CLASS : BELOW_NORMAL_PRIORITY_CLASS;
        EXPECT_EQ(ClassOf(ids[i]), expected) << "started at " << classes[i];
    }
    DWORD own = GetPriorityClass(GetCurrentProcess());
    EXPECT_TRUE(own == REALTIME_PRIORITY_CLASS || own == HIGH_PRIORITY_CLASS) << own;
    EXPECT_TRUE(answerer_.Seen().empty());

    // The program at below-normal stays there.
    SetPriorityClass(GetCurrentProcess(), BELOW_NORMAL_PRIORITY_CLASS);
    EmergencyLowerAll();
    EXPECT_EQ(GetPriorityClass(GetCurrentProcess()),
              static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

// --- the processes with their creation times, in one look ---

constexpr long kInfoLengthMismatch = static_cast<long>(0xC0000004);

// ntdll's query as the adapter calls it, with each call's buffer recorded and
// the answer bent as a test asks.
struct QueryCall {
    void* buffer;
    unsigned long bytes;
};
std::vector<QueryCall> gQueryCalls;
unsigned long gClaimedNeed = 0;  // a buffer shorter than this is too short
long gFailWith = 0;              // every call fails with this status
bool gBreakList = false;         // the first entry points past the list's end

long __stdcall RecordedQuery(unsigned long kind, void* buffer, unsigned long bytes,
                             unsigned long* needed) {
    gQueryCalls.push_back(QueryCall{buffer, bytes});
    if (gFailWith != 0) {
        return gFailWith;
    }
    if (bytes < gClaimedNeed) {
        *needed = gClaimedNeed;
        return kInfoLengthMismatch;
    }
    static const auto real = reinterpret_cast<SystemInformationQuery>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQuerySystemInformation")));
    const long status = real(kind, buffer, bytes, needed);
    if (status >= 0 && gBreakList) {
        const ULONG past = bytes;
        memcpy(buffer, &past, sizeof(past));  // NextEntryOffset
    }
    return status;
}

class ProcessListTest : public ::testing::Test {
protected:
    void SetUp() override {
        gQueryCalls.clear();
        gClaimedNeed = 0;
        gFailWith = 0;
        gBreakList = false;
    }
    Win32ProcessAccess system_{RecordedQuery};
    std::vector<ProcessStart> starts_;
};

// The tick runs every second: the list's buffer is kept from one call to the
// next, and grows when the system says it is too short.
TEST_F(ProcessListTest, GrowsWhenTooShortAndIsKept) {
    const unsigned long first = Win32ProcessAccess::kFirstProcessListBytes;
    gClaimedNeed = 3 * first;
    ASSERT_TRUE(system_.EnumProcessStarts(starts_));
    EXPECT_FALSE(starts_.empty());
    ASSERT_EQ(gQueryCalls.size(), 2u);
    EXPECT_EQ(gQueryCalls[0].bytes, first);
    EXPECT_GE(gQueryCalls[1].bytes, 3 * first);
    const QueryCall grown = gQueryCalls[1];

    gQueryCalls.clear();
    const size_t allocations =
        CountAllocations([&] { ASSERT_TRUE(system_.EnumProcessStarts(starts_)); });
    EXPECT_EQ(allocations, 0u) << "the buffer kept, and the caller's list";
    ASSERT_EQ(gQueryCalls.size(), 1u) << "one call when the buffer is long enough";
    EXPECT_EQ(gQueryCalls[0].bytes, grown.bytes);
}

// A list that would not fit in the bound is not read this way: the caller
// takes EnumProcesses, and the memory kept stays within the bound, whatever
// length the system asks for.
TEST_F(ProcessListTest, NeverGrowsPastItsBound) {
    for (unsigned long need : {Win32ProcessAccess::kMaxProcessListBytes + 1, 0xFFFFFFF0ul}) {
        gClaimedNeed = need;
        for (int call = 0; call < 2; ++call) {
            gQueryCalls.clear();
            EXPECT_FALSE(system_.EnumProcessStarts(starts_)) << need << ", call " << call;
            EXPECT_TRUE(starts_.empty());
            EXPECT_LE(gQueryCalls.size(), 4u) << need << ", call " << call;
            for (const QueryCall& c : gQueryCalls) {
                EXPECT_LE(c.bytes, Win32ProcessAccess::kMaxProcessListBytes)
                    << need << ", call " << call;
            }
        }
        EXPECT_LE(system_.ProcessListBytes(), Win32ProcessAccess::kMaxProcessListBytes);
    }
}

TEST_F(ProcessListTest, FailsWithoutTheFunctionOnAnErrorOrForAListThatDoesNotHoldTogether) {
    Win32ProcessAccess without(nullptr);
    EXPECT_FALSE(without.EnumProcessStarts(starts_)) << "no such function";

    gFailWith = static_cast<long>(0xC0000002);  // STATUS_NOT_IMPLEMENTED
    EXPECT_FALSE(system_.EnumProcessStarts(starts_)) << "an error";
    EXPECT_TRUE(starts_.empty());

    gFailWith = 0;
    gBreakList = true;
    EXPECT_FALSE(system_.EnumProcessStarts(starts_)) << "an entry past the end";
    EXPECT_TRUE(starts_.empty());
}

// The list is the one EnumProcesses is made from: the same ids in the same
// order, and each creation time the one GetProcessTimes reads.
TEST_F(ProcessTest, TheListInOneLookIsEnumProcessesWithCreationTimes) {
    const DWORD one = Start(Place("E\\one.exe"));
    const DWORD two = Start(Place("E\\two.exe"));
    Win32ProcessAccess system;
    std::vector<ProcessStart> starts;
    std::vector<DWORD> order;
    // Wine's own services may start or end a process between two looks.
    for (int attempt = 0; attempt < 5; ++attempt) {
        order = EnumerationOrder();
        ASSERT_TRUE(system.EnumProcessStarts(starts));
        if (EnumerationOrder() == order) {
            break;
        }
    }
    std::vector<DWORD> ids;
    for (const ProcessStart& start : starts) {
        ids.push_back(start.id);
    }
    ASSERT_EQ(ids, order);
    int compared = 0;
    for (const ProcessStart& start : starts) {
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, start.id);
        FILETIME created, exited, kernel, user;
        if (!process) {
            continue;
        }
        if (GetProcessTimes(process, &created, &exited, &kernel, &user)) {
            EXPECT_EQ(start.created,
                      (static_cast<uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime)
                << start.id;
            ++compared;
        }
        CloseHandle(process);
    }
    EXPECT_GE(compared, 2);
    for (DWORD id : {one, two}) {
        EXPECT_LT(PlaceOf(order, id), order.size()) << id;
    }
}

// The watch with the real system, both ways: the list in one look, and
// without it (the function missing) each creation time asked as needed.
TEST_F(ProcessTest, TheWatchSeesANewProgramWithOrWithoutTheListInOneLook) {
    const std::string game = Place("F\\game.exe");
    WriteFileBytes(kDataFileName, game + "\r\nHIGH_PRIORITY_CLASS\r\n");
    for (bool oneLook : {true, false}) {
        std::unique_ptr<Win32ProcessAccess> system(oneLook ? new Win32ProcessAccess
                                                           : new Win32ProcessAccess(nullptr));
        NewProcessWatch watch;
        RulePathIndex rules;
        ASSERT_TRUE(rules.Update(kDataFileName, FileStamp{1, 1}));
        EXPECT_FALSE(watch.NewProgramNamed(*system, rules)) << oneLook << ": the first takes stock";
        EXPECT_FALSE(watch.NewProgramNamed(*system, rules)) << oneLook << ": nothing new";
        Start(game);
        EXPECT_TRUE(watch.NewProgramNamed(*system, rules)) << oneLook;
        EXPECT_FALSE(watch.NewProgramNamed(*system, rules)) << oneLook << ": seen already";
    }
}

}  // namespace

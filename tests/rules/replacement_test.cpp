// Compress & Repair beside other programs: the DataFile held against other
// writers while it is read and replaced, what another program writes in the
// moment the hold must end kept, short holds of other programs waited out,
// the copy a repair keeps, the order of the calls that make a replacement
// survive a power cut, and the leftovers of a replacement cut short put back.
//
// Where the moment between two system calls matters, the calls go through
// the replacement's table (win/file_calls.h) and the test acts as the other
// program right before one of them.
#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rules/data_file.h"
#include "rules/win32/append_rule.h"
#include "rules/win32/compress_repair.h"
#include "rules/win32/data_file_leftovers.h"
#include "win/file_calls.h"
#include "win/file_replace.h"
#include "base/user_texts.h"
#include "rules_testkit.h"
#include "support/box_checks.h"
#include "support/file_holder.h"
#include "support/formatted_text.h"
#include "support/helper_process.h"
#include "support/scratch_folder.h"

#ifndef DEVORA_OTHER_WRITER_EXE
#error "DEVORA_OTHER_WRITER_EXE must name the other writer"
#endif

namespace {

const std::string kCannotRead =
    FormattedText(kCannotOpenDataFileFormat, "Velloran_DEVORA.dta.txt", "reading");

const std::string kDataFile = kDataFileName;
const std::string kCopy = kDataFile + ".new";
const std::string kMovedAway = kDataFile + ".replaced";
const std::string kRepairCopy = kDataFile + ".before-repair";

// Two Rules for one path: compacting leaves the second.
const std::string kBefore =
    "c:\\a.exe\r\nhigh_priority_class\r\nc:\\a.exe\r\nidle_priority_class\r\n";
const std::string kCompacted = "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\n";

std::string RuleText(const char* path, const char* className) {
    return std::string(path) + "\r\n" + className + "\r\n";
}

// --- the calls of a replacement, watched ---

// What the replacement asked of the file system, in order ("write X",
// "flush X", "move X > Y", ...), and a chance to act as another program
// right before a move or an open.
struct CallLog {
    std::vector<std::string> calls;
    std::map<HANDLE, std::string> names;
    std::function<void(const std::string& from, const std::string& to)> beforeMove;
    std::function<void(const std::string& name)> beforeOpen;
    // Before a file held open is renamed through its handle.
    std::function<void(const std::string& name)> beforeRename;
};

CallLog* gLog = nullptr;
FileCalls gReal;

HANDLE WINAPI WatchedCreateFile(LPCSTR name, DWORD access, DWORD share,
                                LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                HANDLE model) {
    if (gLog->beforeOpen) {
        gLog->beforeOpen(name);
    }
    HANDLE handle = gReal.createFile(name, access, share, security, disposition, flags, model);
    if (handle != INVALID_HANDLE_VALUE) {
        gLog->names[handle] = name;
        gLog->calls.push_back(std::string("open ") + name + " share " + std::to_string(share));
    }
    return handle;
}

BOOL WINAPI WatchedReadFile(HANDLE file, LPVOID buffer, DWORD size, LPDWORD got,
                            LPOVERLAPPED overlapped) {
    return gReal.readFile(file, buffer, size, got, overlapped);
}

BOOL WINAPI WatchedWriteFile(HANDLE file, LPCVOID bytes, DWORD size, LPDWORD put,
                             LPOVERLAPPED overlapped) {
    gLog->calls.push_back("write " + gLog->names[file]);
    return gReal.writeFile(file, bytes, size, put, overlapped);
}

BOOL WINAPI WatchedFlush(HANDLE file) {
    gLog->calls.push_back("flush " + gLog->names[file]);
    return gReal.flushFileBuffers(file);
}

BOOL WINAPI WatchedClose(HANDLE handle) {
    gLog->calls.push_back("close " + gLog->names[handle]);
    gLog->names.erase(handle);
    return gReal.closeHandle(handle);
}

BOOL WINAPI WatchedMove(LPCSTR from, LPCSTR to, DWORD flags) {
    if (gLog->beforeMove) {
        gLog->beforeMove(from, to);
    }
    gLog->calls.push_back(std::string("move ") + from + " > " + to);
    return gReal.moveFileEx(from, to, flags);
}

BOOL WINAPI WatchedDelete(LPCSTR name) {
    gLog->calls.push_back(std::string("delete ") + name);
    return gReal.deleteFile(name);
}

HANDLE WINAPI WatchedReOpenFile(HANDLE file, DWORD access, DWORD share, DWORD flags) {
    HANDLE handle = gReal.reOpenFile(file, access, share, flags);
    if (handle != INVALID_HANDLE_VALUE) {
        gLog->names[handle] = gLog->names[file];
        gLog->calls.push_back("reopen " + gLog->names[file]);
    }
    return handle;
}

BOOL WINAPI WatchedSetInformation(HANDLE file, FILE_INFO_BY_HANDLE_CLASS kind, LPVOID information,
                                  DWORD size) {
    if (kind == FileRenameInfo) {
        if (gLog->beforeRename) {
            gLog->beforeRename(gLog->names[file]);
        }
        gLog->calls.push_back("rename " + gLog->names[file]);
    }
    return gReal.setFileInformationByHandle(file, kind, information, size);
}

// Puts the watched calls in place for its lifetime.
class WatchedCalls {
public:
    explicit WatchedCalls(CallLog* log) {
        gReal = RealFileCalls();
        gLog = log;
        UsedFileCalls() = FileCalls{WatchedCreateFile, WatchedReadFile,   WatchedWriteFile,
                                    WatchedFlush,      WatchedClose,      WatchedMove,
                                    WatchedDelete,     WatchedReOpenFile, WatchedSetInformation};
    }
    ~WatchedCalls() {
        UsedFileCalls() = RealFileCalls();
        gLog = nullptr;
    }
    WatchedCalls(const WatchedCalls&) = delete;
    WatchedCalls& operator=(const WatchedCalls&) = delete;
};

ptrdiff_t IndexOf(const std::vector<std::string>& calls, const std::string& call, size_t from = 0) {
    for (size_t i = from; i < calls.size(); ++i) {
        if (calls[i] == call) {
            return static_cast<ptrdiff_t>(i);
        }
    }
    return -1;
}

std::string Joined(const std::vector<std::string>& calls) {
    std::string all;
    for (const std::string& call : calls) {
        all += "\n  " + call;
    }
    return all;
}

// Another program appending, as a script does.
void AppendAsAnotherProgram(const std::string& bytes) {
    FILE* file = fopen(kDataFile.c_str(), "ab");
    ASSERT_NE(file, nullptr) << "errno " << errno << ", system error " << _doserrno;
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// An editor that writes its whole text to a file of its own and moves it
// over the DataFile.
void SaveByMovingOver(const std::string& bytes) {
    ASSERT_TRUE(WriteFileBytes("editor.tmp", bytes));
    ASSERT_TRUE(gReal.moveFileEx("editor.tmp", kDataFileName, MOVEFILE_REPLACE_EXISTING))
        << GetLastError();
}

class ReplacementTest : public ::testing::Test {
protected:
    CurrentScratchFolder folder_;
    BoxAnswerer answerer_;

    std::vector<std::string> BoxTexts() {
        std::vector<std::string> texts;
        for (const SeenBox& box : answerer_.TakeSeen()) {
            texts.push_back(box.text);
        }
        return texts;
    }
};

TEST_F(ReplacementTest, TheCopyIsOnTheDiskBeforeItTakesTheDataFilesName) {
    // A kill cannot show this: the system keeps the writes of a killed
    // program. A power cut after the move but before the copy's bytes reach
    // the disk would leave the DataFile's name on an empty or torn file.
    WriteFileBytes(kDataFile, kBefore);
    CallLog log;
    {
        WatchedCalls watched(&log);
        CompressAndRepairDataFile(nullptr, false);
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionDoneText});
    EXPECT_EQ(ReadFileBytes(kDataFile), kCompacted);
    const std::vector<std::string>& calls = log.calls;
    const ptrdiff_t install = IndexOf(calls, "move " + kCopy + " > " + kDataFile);
    ASSERT_GE(install, 0) << Joined(calls);
    ptrdiff_t lastWrite = -1;
    for (ptrdiff_t i = 0; i < install; ++i) {
        if (calls[i] == "write " + kCopy) {
            lastWrite = i;
        }
    }
    ASSERT_GE(lastWrite, 0) << Joined(calls);
    const ptrdiff_t flush = IndexOf(calls, "flush " + kCopy, lastWrite);
    EXPECT_GT(flush, lastWrite) << "flushed after its last write" << Joined(calls);
    EXPECT_LT(flush, install) << "and before the move" << Joined(calls);
    const ptrdiff_t close = IndexOf(calls, "close " + kCopy, lastWrite);
    EXPECT_GT(close, flush) << Joined(calls);
    EXPECT_LT(close, install) << Joined(calls);
    // The DataFile is held from before the copy is written, moved away
    // through the hold, and the hold ends only after the copy took its name.
    const ptrdiff_t hold = IndexOf(calls, "open " + kDataFile + " share " +
                                              std::to_string(FILE_SHARE_READ | FILE_SHARE_DELETE));
    const ptrdiff_t moveAway = IndexOf(calls, "rename " + kDataFile);
    const ptrdiff_t holdEnds = IndexOf(calls, "close " + kDataFile, install);
    EXPECT_GE(hold, 0) << Joined(calls);
    EXPECT_LT(hold, IndexOf(calls, "write " + kCopy)) << Joined(calls);
    EXPECT_GT(moveAway, close) << Joined(calls);
    EXPECT_LT(moveAway, install) << Joined(calls);
    EXPECT_GT(holdEnds, install) << Joined(calls);
}

TEST_F(ReplacementTest, TheBackupsAreOnTheDiskBeforeTheyTakeTheirNames) {
    WriteFileBytes(kDataFile, kCompacted);
    WriteFileBytes(kDataFileBackupName, "older\r\n");
    CallLog log;
    {
        WatchedCalls watched(&log);
        ASSERT_TRUE(RotateCopies(kDataFileName, kDataFileBackupName, kDataFileOlderBackupName));
    }
    for (const std::string& target :
         {std::string(kDataFileBackupName), std::string(kDataFileOlderBackupName)}) {
        const std::string copy = target + ".new";
        const ptrdiff_t move = IndexOf(log.calls, "move " + copy + " > " + target);
        const ptrdiff_t flush = IndexOf(log.calls, "flush " + copy);
        ASSERT_GE(move, 0) << target << Joined(log.calls);
        EXPECT_GE(flush, 0) << target << Joined(log.calls);
        EXPECT_LT(flush, move) << target << Joined(log.calls);
        EXPECT_GT(flush, IndexOf(log.calls, "write " + copy)) << target << Joined(log.calls);
    }
    EXPECT_EQ(ReadFileBytes(kDataFileBackupName), kCompacted);
    EXPECT_EQ(ReadFileBytes(kDataFileOlderBackupName), "older\r\n");
}

TEST_F(ReplacementTest, OtherWritersWaitUntilTheDataFileHasBeenMovedAway) {
    // From before the reading until the DataFile is moved away another
    // program can read it, but its writes and saves are refused with errors
    // it can retry, not taken and then lost: tried as the copy is written
    // and in the last moment before the move (when only readers that let
    // the file be moved may have it open).
    WriteFileBytes("editor.tmp", "an editor's save\r\n");
    struct Attempts {
        bool done = false;
        bool appended = true;
        int appendErrno = 0;
        unsigned long appendError = 0;
        bool savedInPlace = true;
        unsigned long saveError = 0;
        bool read = false;
        BOOL movedOver = TRUE;
        DWORD moveError = 0;
    };
    auto attempt = [](Attempts* attempts) {
        attempts->done = true;
        FILE* writer = fopen(kDataFileName, "a");
        attempts->appended = writer != nullptr;
        attempts->appendErrno = errno;
        attempts->appendError = _doserrno;
        if (writer) {
            fputs("C:\\LOST.EXE\nHIGH_PRIORITY_CLASS\n", writer);
            fclose(writer);
        }
        FILE* editor = fopen(kDataFileName, "wb");
        attempts->savedInPlace = editor != nullptr;
        attempts->saveError = _doserrno;
        if (editor) {
            fclose(editor);
        }
        FILE* reader = fopen(kDataFileName, "rt");
        attempts->read = reader != nullptr;
        if (reader) {
            fclose(reader);
        }
        attempts->movedOver =
            gReal.moveFileEx("editor.tmp", kDataFileName, MOVEFILE_REPLACE_EXISTING);
        attempts->moveError = GetLastError();
    };
    for (const char* moment : {"as the copy is written", "right before the move"}) {
        WriteFileBytes(kDataFile, kBefore);
        Attempts attempts;
        CallLog log;
        if (moment[0] == 'a') {
            log.beforeOpen = [&](const std::string& name) {
                if (name == kCopy && !attempts.done) {
                    attempt(&attempts);
                }
            };
        } else {
            log.beforeRename = [&](const std::string& name) {
                if (name == kDataFile && !attempts.done) {
                    attempt(&attempts);
                }
            };
        }
        {
            WatchedCalls watched(&log);
            CompressAndRepairDataFile(nullptr, false);
        }
        ASSERT_TRUE(attempts.done) << moment;
        EXPECT_FALSE(attempts.appended) << moment;
        EXPECT_EQ(attempts.appendErrno, EACCES) << moment;
        EXPECT_EQ(attempts.appendError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION))
            << moment;
        EXPECT_FALSE(attempts.savedInPlace) << moment;
        EXPECT_EQ(attempts.saveError, static_cast<unsigned long>(ERROR_SHARING_VIOLATION))
            << moment;
        // Readers read all along, except while the hold's second handle,
        // which may move the file, exists: the moment of the move itself.
        EXPECT_EQ(attempts.read, moment[0] == 'a') << moment;
        EXPECT_FALSE(attempts.movedOver) << moment;
        EXPECT_EQ(attempts.moveError, static_cast<DWORD>(ERROR_ACCESS_DENIED)) << moment;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionDoneText}) << moment;
        EXPECT_EQ(ReadFileBytes(kDataFile), kCompacted) << moment;
    }
}

TEST_F(ReplacementTest, AFileCreatedBetweenTheTwoMovesIsKept) {
    // Once the DataFile is moved away its name is free for a moment, and a
    // script appending (which creates a missing file) or an editor saving
    // may make a new one. It stays, after the compacted Rules.
    const std::string gap = RuleText("C:\\GAP.EXE", "HIGH_PRIORITY_CLASS");
    const std::string editors = RuleText("C:\\EDITED.EXE", "IDLE_PRIORITY_CLASS");
    const std::string install = "move " + kCopy + " > " + kDataFile;
    const struct {
        const char* name;
        std::function<void()> act;
        std::string after;
    } cases[] = {
        {"a script appends", [&] { AppendAsAnotherProgram(gap); }, kCompacted + gap},
        {"an editor moves its save in", [&] { SaveByMovingOver(editors); }, kCompacted + editors},
        {"an editor saves, then a script appends",
         [&] {
             SaveByMovingOver(editors);
             AppendAsAnotherProgram(gap);
         },
         kCompacted + editors + gap},
    };
    for (const auto& c : cases) {
        WriteFileBytes(kDataFile, kBefore);
        CallLog log;
        int acted = 0;
        log.beforeMove = [&](const std::string& from, const std::string& to) {
            if (acted == 0 && "move " + from + " > " + to == install) {
                ++acted;
                c.act();
            }
        };
        {
            WatchedCalls watched(&log);
            CompressAndRepairDataFile(nullptr, false);
        }
        EXPECT_EQ(acted, 1) << c.name;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionDoneText}) << c.name;
        EXPECT_EQ(ReadFileBytes(kDataFile), c.after) << c.name << Joined(log.calls);
        EXPECT_FALSE(FileExists(kCopy)) << c.name;
        EXPECT_FALSE(FileExists(kMovedAway)) << c.name;
    }
}

TEST_F(ReplacementTest, AFileCreatedAtEveryMomentDoesNotHoldTheRunForEver) {
    // A program that makes a new DataFile between the two moves of every
    // round is not waited for without end. After the last round its last
    // file keeps the name and the new content, with every file it made
    // before, waits beside it: nothing it wrote is overwritten, and the next
    // Compress & Repair puts the two together.
    WriteFileBytes(kDataFile, kBefore);
    CallLog log;
    int made = 0;
    log.beforeMove = [&](const std::string& from, const std::string& to) {
        if (from == kCopy && to == kDataFile) {
            AppendAsAnotherProgram(RuleText(("C:\\W" + std::to_string(made++) + ".EXE").c_str(),
                                            "HIGH_PRIORITY_CLASS"));
        }
    };
    {
        WatchedCalls watched(&log);
        CompressAndRepairDataFile(nullptr, true);
    }
    ASSERT_GT(made, 2);
    ASSERT_LT(made, 100);
    const std::string last =
        RuleText(("C:\\W" + std::to_string(made - 1) + ".EXE").c_str(), "HIGH_PRIORITY_CLASS");
    std::string waiting = kCompacted;
    for (int i = 0; i + 1 < made; ++i) {
        waiting += RuleText(("C:\\W" + std::to_string(i) + ".EXE").c_str(), "HIGH_PRIORITY_CLASS");
    }
    const std::string unplaced = kDataFile + ".unplaced";
    EXPECT_EQ(ReadFileBytes(kDataFile), last);
    EXPECT_EQ(ReadFileBytes(unplaced), waiting);
    EXPECT_FALSE(FileExists(kCopy));
    EXPECT_FALSE(FileExists(kMovedAway));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << "a quiet run that replaced nothing";

    // The next run, with nobody writing, puts them together in order.
    CompressAndRepairDataFile(nullptr, true);
    EXPECT_EQ(ReadFileBytes(kDataFile), waiting + last);
    EXPECT_FALSE(FileExists(unplaced));
}

TEST_F(ReplacementTest, ALaterRoundThatCannotWriteItsCopyLosesNothing) {
    // After another program made a new DataFile between the two moves, the
    // next round writes a new copy: the compacted Rules and that file. A
    // full disk there, or a kill, may leave that copy torn or gone, so it
    // must never be the only place the compacted Rules are: they wait beside
    // the DataFile, whole, and the next run puts them first.
    const std::string gap = RuleText("C:\\GAP.EXE", "HIGH_PRIORITY_CLASS");
    WriteFileBytes(kDataFile, kBefore);
    CallLog log;
    bool made = false;
    int copiesOpened = 0;
    std::unique_ptr<FileHolder> scanner;
    log.beforeMove = [&](const std::string& from, const std::string& to) {
        if (!made && from == kCopy && to == kDataFile) {
            made = true;
            AppendAsAnotherProgram(gap);
        }
    };
    log.beforeOpen = [&](const std::string& name) {
        // The second round's copy cannot be written: a program holds its
        // name with no sharing past the wait.
        if (name == kCopy && ++copiesOpened == 2) {
            scanner.reset(new FileHolder(kCopy, GENERIC_READ, 0));
        }
    };
    {
        WatchedCalls watched(&log);
        CompressAndRepairDataFile(nullptr, true);
    }
    ASSERT_TRUE(made);
    ASSERT_GE(copiesOpened, 2) << Joined(log.calls);
    ASSERT_TRUE(scanner && scanner->Held());
    scanner.reset();
    EXPECT_EQ(ReadFileBytes(kDataFile), gap) << "the other program's file keeps the name";
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{}) << "a quiet run that replaced nothing";

    CompressAndRepairDataFile(nullptr, true);
    EXPECT_EQ(ReadFileBytes(kDataFile), kCompacted + gap);
    EXPECT_FALSE(FileExists(kDataFile + ".unplaced"));
    EXPECT_FALSE(FileExists(kCopy));
    EXPECT_FALSE(FileExists(kMovedAway));
}

TEST_F(ReplacementTest, AReadOnlyDataFileIsLeftAsItIs) {
    // The read-only attribute says the owner wants the file unchanged (a
    // DataFile an administrator handed out). Moving it aside would take the
    // attribute with it: the replacement is refused as a move over it was.
    WriteFileBytes(kDataFile, kBefore);
    ASSERT_TRUE(SetFileAttributesA(kDataFile.c_str(), FILE_ATTRIBUTE_READONLY));
    CompressAndRepairDataFile(nullptr, false);
    CompressAndRepairDataFile(nullptr, true);
    const DWORD attributes = GetFileAttributesA(kDataFile.c_str());
    SetFileAttributesA(kDataFile.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kSwapFailedText, kCompactionDoneText}));
    EXPECT_EQ(ReadFileBytes(kDataFile), kBefore);
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(FileExists(kCopy));
    EXPECT_FALSE(FileExists(kMovedAway));
}

TEST_F(ReplacementTest, NewContentThatCouldNotBePutInPlaceGoesFirstNextTime) {
    // A replacement whose target another program made anew between the two
    // moves and kept open past the wait leaves its new content beside it.
    // Nothing in it is lost: the next Compress & Repair puts it first, then
    // the Rules of the file as it is by then.
    const std::string unplaced = kDataFile + ".unplaced";
    const std::string created = RuleText("c:\\new.exe", "idle_priority_class");
    WriteFileBytes(kDataFile, kBefore);
    CallLog log;
    std::unique_ptr<FileHolder> writer;
    log.beforeMove = [&](const std::string& from, const std::string& to) {
        if (!writer && from == kCopy && to == kDataFile) {
            AppendAsAnotherProgram(created);
            writer.reset(new FileHolder(kDataFile, GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE));
        }
    };
    {
        WatchedCalls watched(&log);
        CompressAndRepairDataFile(nullptr, false);
    }
    writer.reset();
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kSwapFailedText, kCompactionDoneText}));
    EXPECT_EQ(ReadFileBytes(kDataFile), created);
    EXPECT_EQ(ReadFileBytes(unplaced), kCompacted);
    EXPECT_FALSE(FileExists(kCopy));
    EXPECT_FALSE(FileExists(kMovedAway));

    CompressAndRepairDataFile(nullptr, true);
    EXPECT_EQ(ReadFileBytes(kDataFile), kCompacted + "C:\\NEW.EXE\r\nIDLE_PRIORITY_CLASS\r\n");
    EXPECT_FALSE(FileExists(unplaced));
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

TEST_F(ReplacementTest, AnotherProgramAppendingAllAlongLosesNoRule) {
    // A real second process, as a script that appends a Rule every few
    // milliseconds while Compress & Repair runs again and again on a DataFile
    // of 20,000 Rules. Every Rule it wrote is in the DataFile at the end, and
    // it was held off at least once: the hold reaches other processes.
    std::string content;
    for (int i = 0; i < 20000; ++i) {
        content += "C:\\TOOLS\\T" + std::to_string(i % 5000) + ".EXE\r\n" +
                   (i % 3 ? "HIGH_PRIORITY_CLASS" : "IDLE_PRIORITY_CLASS") + "\r\n";
    }
    WriteFileBytes(kDataFile, content);
    constexpr int kRules = 300;
    // The other writer as a script appending a Rule every 3 ms, ending by
    // itself after kRules writes; it logs each write and how often the
    // DataFile's hold refused it first.
    const NamedEvent ready("replacement-writer");
    const NamedEvent stop("replacement-writer-stop");
    OwnedProcess writer;
    ASSERT_EQ(writer.StartAndWait(std::string("\"") + DEVORA_OTHER_WRITER_EXE +
                                      "\" append writer.log 0 " + ready.Name() + " " + stop.Name() +
                                      " 3 " + std::to_string(kRules),
                                  ready.Handle(), 60000),
              OwnedProcess::Readiness::Ready);
    int compactions = 0;
    while (WaitForSingleObject(writer.Handle(), 0) == WAIT_TIMEOUT && compactions < 2000) {
        CompressAndRepairDataFile(nullptr, true);
        ++compactions;
    }
    ASSERT_EQ(WaitForSingleObject(writer.Handle(), 60000), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(writer.Handle(), &code);
    ASSERT_EQ(code, 0u);
    long written = 0;
    long refused = 0;
    unsigned long error = 0;              // of the last refusal
    std::vector<std::string> otherLines;  // given up or failed
    const std::string log = ReadFileBytes("writer.log");
    for (size_t start = 0, end = 0; start < log.size(); start = end + 1) {
        end = log.find('\n', start);
        if (end == std::string::npos) {
            end = log.size();
        }
        const std::string line = log.substr(start, end - start);
        char path[200] = {};
        int heldOff = 0;
        long long began = 0;
        long long done = 0;
        unsigned long lastError = 0;
        if (sscanf(line.c_str(), "ok %199s %d %lld %lld %lu", path, &heldOff, &began, &done,
                   &lastError) == 5) {
            ++written;
            refused += heldOff;
            if (heldOff > 0) {
                error = lastError;
            }
        } else if (line.rfind("freq ", 0) != 0) {
            otherLines.push_back(line);
        }
    }
    EXPECT_EQ(otherLines, std::vector<std::string>{});
    EXPECT_EQ(written, kRules);
    printf(
        "%d compactions while another process wrote %ld Rules; its opens were refused %ld "
        "times, the last with system error %lu\n",
        compactions, written, refused, error);
    EXPECT_GT(compactions, 1);
    EXPECT_GT(refused, 0) << "the hold never held the writer off";
    EXPECT_EQ(error, static_cast<unsigned long>(ERROR_SHARING_VIOLATION));
    std::vector<Rule> rules;
    ASSERT_TRUE(ReadPairedRules(kDataFileName, &rules));
    std::vector<bool> found(kRules, false);
    for (const Rule& rule : rules) {
        int index = -1;
        if (sscanf(rule.path.c_str(), "C:\\TRIAL\\A0_%d.EXE", &index) == 1 && index >= 0 &&
            index < kRules && rule.className == "HIGH_PRIORITY_CLASS") {
            found[index] = true;
        }
    }
    for (int i = 0; i < kRules; ++i) {
        EXPECT_TRUE(found[i]) << "Rule " << i << " of the other program is gone";
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
}

TEST_F(ReplacementTest, ShortHoldsOfOtherProgramsAreWaitedOut) {
    // A virus scanner or a cloud client opens a file just written for a
    // moment; 200 ms of that must not fail a Compress & Repair or a Set
    // Priority. What Windows refuses then is an open for writing (the hold
    // cannot be had) or a move over the open file.
    const struct {
        const char* name;
        const char* file;
        DWORD access;
        DWORD share;
    } holders[] = {
        {"a writer of the DataFile", kDataFileName, GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"a reader of the DataFile", kDataFileName, GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE},
        {"a scanner of the DataFile", kDataFileName, GENERIC_READ, 0},
    };
    for (const auto& h : holders) {
        WriteFileBytes(kDataFile, kBefore);
        {
            FileHolder holder(h.file, h.access, h.share, 200);
            ASSERT_TRUE(holder.Held()) << h.name;
            CompressAndRepairDataFile(nullptr, false);
        }
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionDoneText}) << h.name;
        EXPECT_EQ(ReadFileBytes(kDataFile), kCompacted) << h.name;
        EXPECT_FALSE(FileExists(kCopy)) << h.name;
        EXPECT_FALSE(FileExists(kMovedAway)) << h.name;
    }

    // A scanner that opens the new copy as soon as it is written keeps it
    // from being moved in until it lets go.
    WriteFileBytes(kDataFile, kBefore);
    {
        std::unique_ptr<FileHolder> scanner;
        CallLog log;
        log.beforeMove = [&](const std::string& from, const std::string&) {
            if (!scanner && from == kCopy) {
                scanner.reset(new FileHolder(kCopy, GENERIC_READ, FILE_SHARE_READ, 200));
            }
        };
        WatchedCalls watched(&log);
        CompressAndRepairDataFile(nullptr, false);
        ASSERT_TRUE(scanner && scanner->Held());
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionDoneText})
        << "a scanner of the new copy";
    EXPECT_EQ(ReadFileBytes(kDataFile), kCompacted) << "a scanner of the new copy";
    EXPECT_FALSE(FileExists(kCopy));
    EXPECT_FALSE(FileExists(kMovedAway));

    // AppendRule, on a file whose last line has no line end: the look at
    // the file is tried again too, or the Rule would be glued onto that line.
    WriteFileBytes(kDataFile, "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS");
    {
        FileHolder holder(kDataFileName, GENERIC_READ | GENERIC_WRITE, 0, 200);
        ASSERT_TRUE(holder.Held());
        char path[] = "C:\\B.EXE";
        char className[] = "HIGH_PRIORITY_CLASS";
        AppendRule(nullptr, path, className);
    }
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{});
    EXPECT_EQ(ReadFileBytes(kDataFile),
              "C:\\A.EXE\r\nIDLE_PRIORITY_CLASS\r\nC:\\B.EXE\r\nHIGH_PRIORITY_CLASS\r\n");
}

TEST_F(ReplacementTest, LongHoldsEndInTheMessagesThatSayNothingChanged) {
    // Held for longer than the wait: a writer keeps the DataFile from being
    // read; a reader keeps it from being moved. Either way the DataFile
    // keeps every byte, and a quiet run that replaced nothing says nothing,
    // not even that errors were corrected. A reader that lets the file be
    // deleted also lets it be moved away: it goes on reading the old one.
    const std::string before = "a\r\nHIGH_PRIORITY_CLASS\r\nb\r\nFAST\r\n";
    const std::string compacted = "A\r\nHIGH_PRIORITY_CLASS\r\n";
    const DWORD kAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const struct {
        const char* name;
        DWORD access;
        DWORD share;
        std::vector<std::string> loud;
        std::vector<std::string> quiet;
        std::string swap;
        std::string after;
    } holders[] = {
        {"a writer sharing nothing",
         GENERIC_READ | GENERIC_WRITE,
         0,
         {kCannotRead},
         {},
         "<missing>",
         before},
        {"a writer sharing reading",
         GENERIC_READ | GENERIC_WRITE,
         FILE_SHARE_READ,
         {kCannotRead},
         {},
         "<missing>",
         before},
        {"a writer sharing everything",
         GENERIC_READ | GENERIC_WRITE,
         kAll,
         {kCannotRead},
         {},
         "<missing>",
         before},
        {"a reader sharing reading",
         GENERIC_READ,
         FILE_SHARE_READ,
         {kSwapFailedText, kCompactionCorrectedText},
         {},
         compacted,
         before},
        {"a reader sharing reading and writing",
         GENERIC_READ,
         FILE_SHARE_READ | FILE_SHARE_WRITE,
         {kSwapFailedText, kCompactionCorrectedText},
         {},
         compacted,
         before},
        {"a reader sharing everything",
         GENERIC_READ,
         kAll,
         {kCompactionCorrectedText},
         {kCompactionCorrectedText},
         compacted,
         compacted},
    };
    for (const auto& h : holders) {
        for (bool quiet : {false, true}) {
            const std::string name = std::string(h.name) + (quiet ? ", quiet" : ", loud");
            WriteFileBytes(kDataFile, before);
            DeleteFileA(kDataSwapName);
            {
                FileHolder holder(kDataFile, h.access, h.share);
                ASSERT_TRUE(holder.Held()) << name;
                CompressAndRepairDataFile(nullptr, quiet);
            }
            EXPECT_EQ(BoxTexts(), quiet ? h.quiet : h.loud) << name;
            EXPECT_EQ(ReadFileBytes(kDataFile), h.after) << name;
            EXPECT_EQ(ReadFileBytes(kDataSwapName), h.swap) << name;
            EXPECT_FALSE(FileExists(kCopy)) << name;
            EXPECT_FALSE(FileExists(kMovedAway)) << name;
        }
    }
}

TEST_F(ReplacementTest, ARepairKeepsTheDataFileAsItWasBesideIt) {
    // The line of 1,100 bytes is read as two lines: the pairing shifts and
    // every Rule after it is dropped, though enforcement applies them. The
    // file as it was stays, byte for byte, two generations of it.
    const std::string longLine = "C:\\" + std::string(1100, 'L') + ".EXE";
    const std::string first = "C:\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n" + longLine +
                              "\r\nIDLE_PRIORITY_CLASS\r\nC:\\B.EXE\r\nHIGH_PRIORITY_CLASS\r\n";
    const std::string second =
        "P1\r\nHIGH_PRIORITY_CLASS\r\nP2\r\nP3\r\nIDLE_PRIORITY_CLASS\r\nP4\r\nHIGH_PRIORITY_"
        "CLASS\r\n";
    WriteFileBytes(kDataFile, first);
    CompressAndRepairDataFile(nullptr, true);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionCorrectedText});
    EXPECT_EQ(ReadFileBytes(kDataFile), "C:\\A.EXE\r\nHIGH_PRIORITY_CLASS\r\n");
    EXPECT_EQ(ReadFileBytes(kRepairCopy), first);

    WriteFileBytes(kDataFile, second);
    CompressAndRepairDataFile(nullptr, false);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionCorrectedText});
    EXPECT_EQ(ReadFileBytes(kDataFile), "P1\r\nHIGH_PRIORITY_CLASS\r\n");
    EXPECT_EQ(ReadFileBytes(kRepairCopy), second);
    EXPECT_EQ(ReadFileBytes(kRepairCopy + ".old"), first);

    // A repair that only drops what is overridden keeps no copy.
    WriteFileBytes(kDataFile, kBefore);
    CompressAndRepairDataFile(nullptr, false);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{kCompactionDoneText});
    EXPECT_EQ(ReadFileBytes(kRepairCopy), second);

    // No copy, no repair: a copy that cannot be written stops it.
    WriteFileBytes(kDataFile, first);
    {
        FileHolder holder(kRepairCopy, GENERIC_READ, 0);
        ASSERT_TRUE(holder.Held());
        CompressAndRepairDataFile(nullptr, false);
    }
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{kSwapFailedText, kCompactionCorrectedText}));
    EXPECT_EQ(ReadFileBytes(kDataFile), first);
    EXPECT_EQ(ReadFileBytes(kRepairCopy), second);
    EXPECT_EQ(ReadFileBytes(kRepairCopy + ".old"), first);
}

TEST_F(ReplacementTest, ALeftoverCopyIsPutBackWhenItsFileIsMissing) {
    // What a kill or a power cut leaves, and what the next start makes of it.
    const std::string backup = kDataFileBackupName;
    const std::string olderBackup = kDataFileOlderBackupName;
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> files;  // name, content
        std::vector<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {"the DataFile's copy alone",
         {{kCopy, kCompacted}},
         {{kDataFile, kCompacted}, {kCopy, "<missing>"}}},
        {"between the two moves: the copy goes in, the file moved away goes",
         {{kMovedAway, kBefore}, {kCopy, kCompacted}},
         {{kDataFile, kCompacted}, {kMovedAway, "<missing>"}, {kCopy, "<missing>"}}},
        {"a DataFile that is there is never touched",
         {{kDataFile, kBefore}, {kCopy, "torn"}, {kMovedAway, "older"}},
         {{kDataFile, kBefore}, {kCopy, "torn"}, {kMovedAway, "older"}}},
        {"a file moved away alone stays where it is",
         {{kMovedAway, kBefore}},
         {{kDataFile, "<missing>"}, {kMovedAway, kBefore}}},
        {"new content that could not be put in place",
         {{kDataFile + ".unplaced", kCompacted}},
         {{kDataFile, kCompacted}, {kDataFile + ".unplaced", "<missing>"}}},
        {"the backups' copies",
         {{kDataFile, kBefore}, {backup + ".new", "B"}, {olderBackup + ".new", "A"}},
         {{backup, "B"}, {olderBackup, "A"}, {backup + ".new", "<missing>"}}},
        {"the repair copies' copies",
         {{kDataFile, kBefore}, {kRepairCopy + ".new", "R"}, {kRepairCopy + ".old.new", "Q"}},
         {{kRepairCopy, "R"}, {kRepairCopy + ".old", "Q"}}},
    };
    for (const auto& c : cases) {
        const std::string unplaced = kDataFile + ".unplaced";
        for (const char* name : {kDataFileName, kCopy.c_str(), kMovedAway.c_str(), unplaced.c_str(),
                                 kDataFileBackupName, kDataFileOlderBackupName}) {
            DeleteFileA(name);
            DeleteFileA((std::string(name) + ".new").c_str());
        }
        for (const auto& file : c.files) {
            WriteFileBytes(file.first, file.second);
        }
        PutBackLeftoverDataFiles();
        for (const auto& file : c.expected) {
            EXPECT_EQ(ReadFileBytes(file.first), file.second) << c.name << ": " << file.first;
        }
    }
}

}  // namespace

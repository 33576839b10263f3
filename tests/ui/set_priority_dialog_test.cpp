// The Set Priority dialog, from its real template, opened over the main
// window for a real process.
#include "ui/main_commands.h"
#include "ui/set_priority_dialog.h"

#include <gtest/gtest.h>

#include "ui/refresh_cycle.h"
#include "win/shared_resources.h"
#include "res/resource.h"
#include "ui/main_window_fixture.h"
#include "support/text_case.h"
#include "ui/process_list.h"
#include "base/user_texts.h"

namespace {

using SetPriorityDialogTest = MainWindowTest;

struct DialogView {
    std::string title;
    std::string path;
    std::string choice;
    LRESULT selected = CB_ERR;
    std::vector<std::string> entries;
    DWORD pathSelection = 0;
    HWND owner = nullptr;
    bool pathReadOnly = false;
    HBRUSH staticBrush = nullptr;
    HBRUSH dialogBrush = nullptr;
};

DialogView ReadDialog(HWND dialog) {
    DialogView view;
    view.title = WindowText(dialog);
    view.path = WindowText(GetDlgItem(dialog, IDC_PROCESS_PATH));
    HWND choice = GetDlgItem(dialog, IDC_PRIORITY_CHOICE);
    view.choice = WindowText(choice);
    view.selected = SendMessageA(choice, CB_GETCURSEL, 0, 0);
    const int count = static_cast<int>(SendMessageA(choice, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[64] = {};
        SendMessageA(choice, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        view.entries.push_back(text);
    }
    view.pathSelection =
        static_cast<DWORD>(SendMessageA(GetDlgItem(dialog, IDC_PROCESS_PATH), EM_GETSEL, 0, 0));
    view.owner = GetWindow(dialog, GW_OWNER);
    view.pathReadOnly =
        (GetWindowLongA(GetDlgItem(dialog, IDC_PROCESS_PATH), GWL_STYLE) & ES_READONLY) != 0;
    // The read-only edit and the group boxes ask with WM_CTLCOLORSTATIC.
    HDC dc = GetDC(dialog);
    view.staticBrush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PROCESS_PATH))));
    view.dialogBrush = reinterpret_cast<HBRUSH>(
        SendMessageA(dialog, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc), 0));
    ReleaseDC(dialog, dc);
    return view;
}

class SetPriorityFixture : public SetPriorityDialogTest {
protected:
    // A helper at `priorityClass`, its row selected in the shown main window.
    HelperProcess& PrepareSelectedHelper(DWORD priorityClass) {
        HelperProcess& helper = StartHelper("target.exe");
        helper.SetPriority(priorityClass);
        CreateMainWindow();
        ShowWindow(main_, SW_SHOWNORMAL);
        const auto rows = RowsFor(helper.ReportedPath());
        EXPECT_EQ(rows.size(), 1u);
        if (!rows.empty()) {
            SelectRow(rows[0].index);
        }
        return helper;
    }

    // Opens the dialog as the Set Priority command does; `act` runs once its
    // modal loop runs, after it has been read into `view_`. `boxAnswers`
    // buttons answer the message boxes that follow.
    INT_PTR Open(std::function<void(HWND)> act, std::vector<int> boxAnswers = {}) {
        answerer_->Act([this, act](HWND dialog) {
            // The posted selection of the path has run by now.
            PumpFor(0);
            view_ = ReadDialog(dialog);
            act(dialog);
        });
        for (int button : boxAnswers) {
            answerer_->Press(button);
        }
        return AskForRuleForSelectedRow(main_);
    }

    DialogView view_;
};

void Press(HWND dialog, int button) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
}

void Choose(HWND dialog, const char* entry) {
    HWND choice = GetDlgItem(dialog, IDC_PRIORITY_CHOICE);
    const LRESULT index = SendMessageA(choice, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(entry));
    SendMessageA(choice, CB_SETCURSEL, index, 0);
}

TEST_F(SetPriorityFixture, OpensWithThePathAndTheActualClassPreselected) {
    HelperProcess& helper = PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    const INT_PTR result = Open([](HWND dialog) { Press(dialog, IDCANCEL); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(view_.title, "Velloran_DEVORA v1.0.2.7 - Set Priority - OSTREVIN");
    EXPECT_EQ(AsciiUpper(view_.path), AsciiUpper(helper.ReportedPath()));
    EXPECT_EQ(view_.choice, "*** NORMAL_PRIORITY_CLASS");
    EXPECT_NE(view_.selected, CB_ERR);
    // Rising priority, NULL last: only the seven display names.
    const std::vector<std::string> entries = {"* IDLE_PRIORITY_CLASS",
                                              "** BELOW_NORMAL_PRIORITY_CLASS",
                                              "*** NORMAL_PRIORITY_CLASS",
                                              "**** ABOVE_NORMAL_PRIORITY_CLASS",
                                              "***** HIGH_PRIORITY_CLASS",
                                              "****** REALTIME_PRIORITY_CLASS",
                                              "NULL"};
    EXPECT_EQ(view_.entries, entries);
    // The whole path selected, read-only.
    EXPECT_EQ(LOWORD(view_.pathSelection), 0);
    EXPECT_EQ(HIWORD(view_.pathSelection), helper.ReportedPath().size());
    EXPECT_TRUE(view_.pathReadOnly);
    EXPECT_EQ(view_.staticBrush, gShared.dialogBrush);
    EXPECT_EQ(view_.dialogBrush, gShared.dialogBrush);
    EXPECT_EQ(view_.owner, main_);
    EXPECT_EQ(DataFile(), "<missing>") << "Cancel writes nothing";
    EXPECT_EQ(answerer_->Seen().size(), 1u);
}

TEST_F(SetPriorityFixture, OkAppendsTheCanonicalNameOfTheChoice) {
    struct Case {
        DWORD actual;
        const char* choose;  // nullptr: keep the preselection
        const char* classLine;
    };
    const Case cases[] = {
        {NORMAL_PRIORITY_CLASS, nullptr, "NORMAL_PRIORITY_CLASS"},
        {IDLE_PRIORITY_CLASS, nullptr, "IDLE_PRIORITY_CLASS"},
        {NORMAL_PRIORITY_CLASS, "***** HIGH_PRIORITY_CLASS", "HIGH_PRIORITY_CLASS"},
        {NORMAL_PRIORITY_CLASS, "NULL", "NULL"},
    };
    HelperProcess& helper = PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    std::string expectedFile;
    for (const Case& c : cases) {
        helper.SetPriority(c.actual);
        RefreshProcessList(main_);
        SelectRow(RowsFor(helper.ReportedPath())[0].index);
        const INT_PTR result = Open([&c](HWND dialog) {
            if (c.choose)
                Choose(dialog, c.choose);
            Press(dialog, IDOK);
        });
        EXPECT_EQ(result, 1) << c.classLine;
        // The path as the system reports it; the edit shows it in capitals.
        EXPECT_EQ(view_.path, AsciiUpper(helper.ReportedPath()));
        expectedFile += helper.ReportedPath() + "\r\n" + c.classLine + "\r\n";
        EXPECT_EQ(DataFile(), expectedFile) << c.classLine;
    }
    EXPECT_EQ(answerer_->Seen().size(), 4u) << "no message on the way";
}

TEST_F(SetPriorityFixture, OkTakesDisplayOrCanonicalNamesTrimmedAndRefusesOthers) {
    HelperProcess& helper = PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    const INT_PTR result = Open(
        [](HWND dialog) {
            HWND choice = GetDlgItem(dialog, IDC_PRIORITY_CHOICE);
            const char* const extra[] = {"XYZ_PRIORITY_CLASS", " \tHIGH_PRIORITY_CLASS \t"};
            for (const char* text : extra) {
                SendMessageA(choice, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
            }
            Choose(dialog, "XYZ_PRIORITY_CLASS");
            Press(dialog, IDOK);
            // The warning is answered in here; the dialog stays open.
            PumpFor(50);
            EXPECT_TRUE(IsWindow(dialog));
            Choose(dialog, " \tHIGH_PRIORITY_CLASS \t");
            Press(dialog, IDOK);
        },
        {IDOK});
    EXPECT_EQ(result, 1);
    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_BOX(seen[1], {kUnknownPriorityClassText, BoxIcon::Warning, seen[0].window},
               "owned by the dialog");
    EXPECT_EQ(AsciiUpper(DataFile()),
              AsciiUpper(helper.ReportedPath()) + "\r\nHIGH_PRIORITY_CLASS\r\n");
}

TEST_F(SetPriorityFixture, AFailedAppendStillEndsWithOneAndTheCommandRefreshes) {
    PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    // A folder where the DataFile should be: it cannot be opened for appending.
    ASSERT_TRUE(CreateDirectoryA(kDataFile, nullptr));
    answerer_->Act([](HWND dialog) { Press(dialog, IDOK); });
    answerer_->Press(IDOK);

    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_SET_PRIORITY, 0), 0);

    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_BOX(seen[1], {kAppendFailedText, BoxIcon::Warning, seen[0].window},
               "owned by the dialog");
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u) << "the refresh cycle still ran";
    EXPECT_TRUE(TimerWasRunning());
    EXPECT_TRUE(RemoveDirectoryA(kDataFile));
}

TEST_F(SetPriorityFixture, TheCommandRefreshesAfterOkSoTheRuleTakesEffect) {
    HelperProcess& helper = PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    answerer_->Act([](HWND dialog) {
        Choose(dialog, "***** HIGH_PRIORITY_CLASS");
        Press(dialog, IDOK);
    });
    // As a double-click in the list would.
    NMHDR header = {List(), IDC_PROCESS_LIST, static_cast<UINT>(NM_DBLCLK)};
    SendMessageA(main_, WM_NOTIFY, IDC_PROCESS_LIST, reinterpret_cast<LPARAM>(&header));

    EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].actual, "***** HIGH_PRIORITY_CLASS");
    EXPECT_EQ(rows[0].requested, "HIGH_PRIORITY_CLASS");
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 1u);
    EXPECT_TRUE(TimerWasRunning());
}

TEST_F(SetPriorityFixture, ARuleForAPathWithAccentedLettersMatchesItsProcess) {
    // The edit capitalises \xe9 to \xc9 (code page 1252), the readers only the
    // 26 ASCII letters: a Rule taken from the edit's text never matched.
    folder_->MakeFolder("caf\xe9");
    HelperProcess& helper = StartHelper("caf\xe9\\target.exe");
    ASSERT_NE(helper.ReportedPath().find("caf\xe9"), std::string::npos);
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    const auto rows = RowsFor(helper.ReportedPath());
    ASSERT_EQ(rows.size(), 1u);
    SelectRow(rows[0].index);
    std::string shown;
    answerer_->Act([&shown](HWND dialog) {
        shown = WindowText(GetDlgItem(dialog, IDC_PROCESS_PATH));
        Choose(dialog, "***** HIGH_PRIORITY_CLASS");
        Press(dialog, IDOK);
    });

    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_SET_PRIORITY, 0), 0);

    EXPECT_NE(shown.find("CAF\xc9"), std::string::npos) << "the edit may keep its capitals";
    EXPECT_EQ(DataFile(), helper.ReportedPath() + "\r\nHIGH_PRIORITY_CLASS\r\n");
    EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(HIGH_PRIORITY_CLASS));
    const auto after = RowsFor(helper.ReportedPath());
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].requested, "HIGH_PRIORITY_CLASS");
}

TEST_F(SetPriorityFixture, CancelEscapeAndCloseWriteNothingAndDoNotRefresh) {
    PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    struct Case {
        const char* name;
        UINT message;
        WPARAM wParam;
    };
    const Case cases[] = {
        {"Cancel", WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED)},
        {"close box", WM_CLOSE, 0},
        {"Escape", WM_KEYDOWN, VK_ESCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        answerer_->Act([&c](HWND dialog) {
            if (c.message == WM_KEYDOWN) {
                // As the dialog manager sees a key: through the focused control.
                HWND focus = GetFocus();
                PostMessageA(focus ? focus : dialog, WM_KEYDOWN, c.wParam, 0);
            } else {
                PostMessageA(dialog, c.message, c.wParam, 0);
            }
        });
        SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_SET_PRIORITY, 0), 0);
        EXPECT_EQ(DataFile(), "<missing>");
        EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u);
        EXPECT_TRUE(IsWindowEnabled(main_)) << "the dialog is gone";
    }
    EXPECT_EQ(answerer_->Seen().size(), 3u);
}

TEST_F(SetPriorityFixture, WithoutASelectedRowItSaysSoAndClosesByItself) {
    CreateMainWindow();
    ShowWindow(main_, SW_SHOWNORMAL);
    // The dialog shows itself, then the message box while it initialises.
    answerer_->Act([](HWND) {});
    answerer_->Press(IDOK);
    const INT_PTR result = AskForRuleForSelectedRow(main_);
    EXPECT_EQ(result, 0);
    // The dialog came up, then its message box.
    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].caption, "Velloran_DEVORA v1.0.2.7 - Set Priority - OSTREVIN");
    EXPECT_BOX(seen[1], {kNoSelectionText, BoxIcon::Warning, seen[0].window},
               "owned by the dialog");
    EXPECT_EQ(DataFile(), "<missing>");

    // Through the command (a double-click on an empty list): no cycle follows.
    answerer_->Clear();
    answerer_->Act([](HWND) {});
    answerer_->Press(IDOK);
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_SET_PRIORITY, 0), 0);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u);
    EXPECT_EQ(DataFile(), "<missing>");
}

// A selected row whose path cannot be read: the dialog says so and closes,
// as with no selection at all, instead of offering a Rule for an empty path.
TEST_F(SetPriorityFixture, OnARowWithoutTextItSaysSoAndClosesByItself) {
    HelperProcess& helper = PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    SelectRowWithoutText(RowsFor(helper.ReportedPath()).at(0).index);
    // Closes the dialog itself, so that a dialog that opened without its
    // box does not wait for one.
    answerer_->Act(
        [](HWND dialog) { PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0); });
    answerer_->Press(IDOK);
    SendMessageA(main_, WM_COMMAND, MAKEWPARAM(ID_SET_PRIORITY, 0), 0);
    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 2u) << "the dialog, then its box";
    EXPECT_EQ(seen[1].text, kNoSelectionText);
    EXPECT_EQ(seen[1].owner, seen[0].window);
    EXPECT_EQ(RefreshCycleCounters().cyclesSinceCompaction, 0u) << "no cycle follows";
    EXPECT_EQ(DataFile(), "<missing>");
}

TEST_F(SetPriorityFixture, UnknownActualClassStartsWithoutChoiceAndOkAsksForOne) {
    HelperProcess& helper = PrepareSelectedHelper(NORMAL_PRIORITY_CLASS);
    // A row whose class the table does not know.
    const int row = RowsFor(helper.ReportedPath())[0].index;
    LVITEMA item = {};
    item.iSubItem = 2;
    item.pszText = const_cast<char*>("UNKNOWN");
    SendMessageA(List(), LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));

    const INT_PTR result = Open(
        [](HWND dialog) {
            Press(dialog, IDOK);
            // The warning is answered in here; the dialog stays open.
            PumpFor(50);
            EXPECT_TRUE(IsWindow(dialog));
            Press(dialog, IDCANCEL);
        },
        {IDOK});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(view_.selected, CB_ERR);
    EXPECT_EQ(view_.choice, "");
    const auto& seen = answerer_->Seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_BOX(seen[1], {kChoosePriorityText, BoxIcon::Warning, seen[0].window},
               "owned by the dialog");
    EXPECT_EQ(DataFile(), "<missing>");
}

}  // namespace

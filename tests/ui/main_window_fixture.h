// The main window as start-up creates it, from the real template, in a
// scratch current folder, with helpers to read its process list.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/box_checks.h"
#include "support/file_bytes.h"
#include "support/helper_process.h"
#include "support/scratch_folder.h"

struct ListRow {
    int index;
    std::string fileName;
    std::string path;
    std::string actual;
    std::string requested;
    int image;
};

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the main window (its initialisation runs inside); records the
    // boxes shown meanwhile in `answerer_`.
    void CreateMainWindow();
    HWND List() const;

    // Starts a sleeper copy under the scratch folder, named `fileName`.
    HelperProcess& StartHelper(const std::string& fileName);
    std::string HelperPath(const std::string& fileName) const;

    void WriteDataFile(const std::string& text) { WriteFileBytes(kDataFile, text); }
    std::string DataFile() const { return ReadFileBytes(kDataFile); }

    std::vector<ListRow> Rows() const;
    // Rows whose path is `path` (exact bytes).
    std::vector<ListRow> RowsFor(const std::string& path) const;
    void SelectRow(int index) const;
    // Selects the row and empties its path and class, which then read as no
    // text, as when the control could not store them.
    void SelectRowWithoutText(int index) const;

    // True when the refresh timer was running; it is stopped afterwards.
    bool TimerWasRunning() const;

    static constexpr char kDataFile[] = "Velloran_DEVORA.dta.txt";

    std::unique_ptr<CurrentScratchFolder> folder_;
    std::vector<std::unique_ptr<HelperProcess>> helpers_;
    std::unique_ptr<BoxAnswerer> answerer_;
    // Keeps the main window's own activations (it is a "#32770" too) away
    // from the answerer, so only boxes and dialogs are answered and counted.
    HHOOK mainActivationFilter_ = nullptr;
    HWND main_ = nullptr;
};

std::string ListItemText(HWND list, int row, int subItem);

// The program file's details as Windows shows them in its properties, read
// through the version API from the file itself.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif

namespace {

// Each test reads the program's version record once into block_ and then looks its parts up by
// path through Value.
class VersionInfoTest : public testing::Test {
protected:
    void SetUp() override {
        DWORD ignored = 0;
        // A size of 0 means the file has no version record or could not be read, and GetLastError
        // tells which.
        const DWORD size = GetFileVersionInfoSizeA(DEVORA_PROGRAM_EXE, &ignored);
        ASSERT_NE(size, 0u) << "no version record, error " << GetLastError();
        block_.resize(size);
        ASSERT_TRUE(GetFileVersionInfoA(DEVORA_PROGRAM_EXE, 0, size, block_.data()));
    }

    // The value at a VerQueryValueA path and its size, or nullptr.
    const void* Value(const std::string& path, UINT* size) {
        void* value = nullptr;
        *size = 0;
        // VerQueryValueA points value into block_ itself, so a returned pointer stays valid only
        // while the fixture and its block_ live.
        if (!VerQueryValueA(block_.data(), path.c_str(), &value, size))
            return nullptr;
        return value;
    }

    std::vector<char> block_;
};

TEST_F(VersionInfoTest, FixedPartIsVersion1027OfAnApplication) {
    UINT size = 0;
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(Value("\\", &size));
    ASSERT_NE(fixed, nullptr);
    ASSERT_GE(size, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // MAKELONG puts its second argument in the high word: MAKELONG(0, 1) is 0x00010000 and
    // MAKELONG(7, 2) is 0x00020007, so the file version reads 1.0.2.7.
    EXPECT_EQ(fixed->dwFileVersionMS, static_cast<DWORD>(MAKELONG(0, 1)));
    EXPECT_EQ(fixed->dwFileVersionLS, static_cast<DWORD>(MAKELONG(7, 2)));
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    // Only the flag bits the mask marks as valid are counted.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "debug or pre-release flags";
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
}

// File properties find the strings through the first translation, so the
// string table must be filed under exactly that language and code page.
TEST_F(VersionInfoTest, StringsAreInEnglishUnitedKingdomUnderTheirTranslation) {
    UINT size = 0;
    const auto* translation = static_cast<const WORD*>(Value("\\VarFileInfo\\Translation", &size));
    ASSERT_NE(translation, nullptr);
    // Size is in bytes, and one translation is two WORDs: its language, then its code page.
    ASSERT_EQ(size, 2 * sizeof(WORD)) << "exactly one translation";
    EXPECT_EQ(translation[0], MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_UK));
    EXPECT_EQ(translation[1], 1252);

    char table[64];
    // With 0x0809 (English, United Kingdom) and 1252 (0x04e4), this builds
    // "\StringFileInfo\080904e4\", and each field name is appended to it below.
    snprintf(table, sizeof(table), "\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    struct Field {
        const char* name;
        const char* expected;
    };
    const Field fields[] = {
        {"CompanyName", "Ostrevin"},
        {"FileDescription", "Velloran_DEVORA - keeps programs at chosen priority classes"},
        {"FileVersion", "1.0.2.7"},
        {"InternalName", "Velloran_DEVORA"},
        {"LegalCopyright", "Copyright (C) 2026 Ostrevin"},
        {"OriginalFilename", "Velloran_DEVORA.exe"},
        {"ProductName", "Velloran_DEVORA"},
        {"ProductVersion", "1.0.2.7"},
    };
    for (const Field& field : fields) {
        // Through VerQueryValueA each string value comes back as a NUL-terminated char string,
        // which EXPECT_STREQ compares.
        const char* value = static_cast<const char*>(Value(table + std::string(field.name), &size));
        ASSERT_NE(value, nullptr) << field.name << " missing";
        EXPECT_STREQ(value, field.expected) << field.name;
    }
}

}  // namespace

// The program file's headers as the loader reads them: what makes it hard to
// exploit (ASLR, DEP, no memory both writable and executable) and which DLLs
// it makes the loader look for before its first line runs.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/text_case.h"

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif

namespace {

// Windows takes these from the system folder whatever lies beside the
// program: the KnownDLLs of HKLM\SYSTEM\CurrentControlSet\Control\Session
// Manager (as on Windows 7 and later), and ntdll, which every process has
// before anything is loaded. Only the ones a program like this one could
// want; a DLL missing here (comctl32, version, uxtheme, shcore...) is looked
// for in the program's folder first and must be loaded at run time from the
// system folder instead (win/common_controls.cpp).
const char* const kKnownDlls[] = {
    "advapi32.dll", "comdlg32.dll", "gdi32.dll",   "imm32.dll",    "kernel32.dll",
    "msvcrt.dll",   "ntdll.dll",    "ole32.dll",   "oleaut32.dll", "psapi.dll",
    "rpcrt4.dll",   "shell32.dll",  "shlwapi.dll", "user32.dll",   "ws2_32.dll",
};

#ifdef _WIN64
constexpr WORD kMagic = IMAGE_NT_OPTIONAL_HDR64_MAGIC;
#else
constexpr WORD kMagic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
#endif

std::vector<char> ReadWholeFile(const char* path) {
    std::vector<char> bytes;
    HANDLE file =
        CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return bytes;
    }
    LARGE_INTEGER size;
    if (GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        DWORD read = 0;
        if (!ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) ||
            read != bytes.size()) {
            bytes.clear();
        }
    }
    CloseHandle(file);
    return bytes;
}

// The program file, parsed once per test: its headers (of this build's
// bitness, which the program shares with the suite), its sections and what it
// imports.
class ProgramFile : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = ReadWholeFile(DEVORA_PROGRAM_EXE);
        ASSERT_GE(bytes_.size(), sizeof(IMAGE_DOS_HEADER)) << DEVORA_PROGRAM_EXE;
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        ASSERT_NE(dos, nullptr);
        ASSERT_EQ(dos->e_magic, IMAGE_DOS_SIGNATURE);
        nt_ = At<IMAGE_NT_HEADERS>(static_cast<size_t>(dos->e_lfanew));
        ASSERT_NE(nt_, nullptr);
        ASSERT_EQ(nt_->Signature, IMAGE_NT_SIGNATURE);
        ASSERT_EQ(nt_->OptionalHeader.Magic, kMagic);
        const size_t sectionsAt = static_cast<size_t>(dos->e_lfanew) +
                                  offsetof(IMAGE_NT_HEADERS, OptionalHeader) +
                                  nt_->FileHeader.SizeOfOptionalHeader;
        for (WORD i = 0; i < nt_->FileHeader.NumberOfSections; ++i) {
            const auto* section =
                At<IMAGE_SECTION_HEADER>(sectionsAt + i * sizeof(IMAGE_SECTION_HEADER));
            ASSERT_NE(section, nullptr);
            sections_.push_back(*section);
        }
    }

    template <typename T>
    const T* At(size_t offset) const {
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T)) {
            return nullptr;
        }
        return reinterpret_cast<const T*>(bytes_.data() + offset);
    }

    // The file offset of an address relative to the image, or 0 when no
    // section holds it.
    size_t OffsetOf(DWORD rva) const {
        for (const IMAGE_SECTION_HEADER& section : sections_) {
            const DWORD size =
                section.Misc.VirtualSize ? section.Misc.VirtualSize : section.SizeOfRawData;
            if (rva >= section.VirtualAddress && rva - section.VirtualAddress < size &&
                rva - section.VirtualAddress < section.SizeOfRawData) {
                return section.PointerToRawData + (rva - section.VirtualAddress);
            }
        }
        return 0;
    }

    std::string StringAt(DWORD rva) const {
        const size_t offset = OffsetOf(rva);
        if (offset == 0) {
            return {};
        }
        const size_t length = strnlen(bytes_.data() + offset, bytes_.size() - offset);
        return std::string(bytes_.data() + offset, length);
    }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        return nt_->OptionalHeader.DataDirectory[index];
    }

    struct Import {
        std::string dll;
        std::vector<std::string> functions;  // by name; "#n" by ordinal
    };

    std::vector<Import> Imports() const {
        std::vector<Import> imports;
        const IMAGE_DATA_DIRECTORY& directory = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        size_t offset = OffsetOf(directory.VirtualAddress);
        for (; offset != 0; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto* descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(offset);
            if (!descriptor || descriptor->Name == 0) {
                break;
            }
            Import import{StringAt(descriptor->Name), {}};
            const DWORD thunks = descriptor->OriginalFirstThunk ? descriptor->OriginalFirstThunk
                                                                : descriptor->FirstThunk;
            for (size_t at = OffsetOf(thunks); at != 0; at += sizeof(IMAGE_THUNK_DATA)) {
                const auto* thunk = At<IMAGE_THUNK_DATA>(at);
                if (!thunk || thunk->u1.AddressOfData == 0) {
                    break;
                }
                if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal)) {
                    import.functions.push_back("#" +
                                               std::to_string(IMAGE_ORDINAL(thunk->u1.Ordinal)));
                } else {
                    import.functions.push_back(
                        StringAt(static_cast<DWORD>(thunk->u1.AddressOfData) +
                                 offsetof(IMAGE_IMPORT_BY_NAME, Name)));
                }
            }
            imports.push_back(import);
        }
        return imports;
    }

    std::vector<char> bytes_;
    const IMAGE_NT_HEADERS* nt_ = nullptr;
    std::vector<IMAGE_SECTION_HEADER> sections_;
};

TEST_F(ProgramFile, LoadsAtARandomAddressWithoutExecutableData) {
    const WORD traits = nt_->OptionalHeader.DllCharacteristics;
    EXPECT_TRUE(traits & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) << "no ASLR";
    EXPECT_TRUE(traits & IMAGE_DLLCHARACTERISTICS_NX_COMPAT) << "no DEP";
#ifdef _WIN64
    EXPECT_TRUE(traits & IMAGE_DLLCHARACTERISTICS_HIGH_ENTROPY_VA)
        << "ASLR limited to the low 4 GB";
#endif
    // An executable without relocations can only load at its preferred base,
    // whatever its DYNAMIC_BASE says.
    EXPECT_FALSE(nt_->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED);
    EXPECT_GT(Directory(IMAGE_DIRECTORY_ENTRY_BASERELOC).Size, 0u) << "no relocation table";
}

TEST_F(ProgramFile, NoSectionIsBothWritableAndExecutable) {
    ASSERT_FALSE(sections_.empty());
    for (const IMAGE_SECTION_HEADER& section : sections_) {
        const std::string name(
            reinterpret_cast<const char*>(section.Name),
            strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
        EXPECT_FALSE((section.Characteristics & IMAGE_SCN_MEM_WRITE) &&
                     (section.Characteristics & IMAGE_SCN_MEM_EXECUTE))
            << name << ": characteristics 0x" << std::hex << section.Characteristics;
    }
}

TEST_F(ProgramFile, ImportsOnlyKnownDlls) {
    const std::vector<Import> imports = Imports();
    ASSERT_FALSE(imports.empty());
    bool haveKernel32 = false;
    for (const Import& import : imports) {
        const std::string dll = AsciiLower(import.dll);
        haveKernel32 = haveKernel32 || dll == "kernel32.dll";
        bool known = false;
        for (const char* knownDll : kKnownDlls) {
            known = known || dll == knownDll;
        }
        EXPECT_TRUE(known) << import.dll
                           << " is no known DLL: Windows would look for it beside the program";
        EXPECT_NE(dll, "comctl32.dll");
        for (const std::string& function : import.functions) {
            // libssp's canary seeding, which loads the crypto provider's DLLs
            // by name before WinMain; win/stack_protector.cpp replaces it.
            EXPECT_NE(function, "CryptAcquireContextA") << import.dll;
        }
    }
    EXPECT_TRUE(haveKernel32) << "the import table was not read";
}

}  // namespace

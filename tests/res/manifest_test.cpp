// The manifest as the loader reads it: the activation context made from
// resource 1 (RT_MANIFEST) of the program file, and the one this process
// started with (the suite links the same resources), plus the resource text.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif

namespace {

#ifdef _WIN64
constexpr wchar_t kIdentity[] =
    L"Ostrevin.Velloran_DEVORA,processorArchitecture=\"amd64\",type=\"win32\",version=\"1.0.2.7\"";
#else
constexpr wchar_t kIdentity[] =
    L"Ostrevin.Velloran_DEVORA,processorArchitecture=\"x86\",type=\"win32\",version=\"1.0.2.7\"";
#endif

struct SupportedOs {
    const char* name;
    GUID id;
};
const SupportedOs kSupportedOs[] = {
    {"Windows Vista",
     {0xe2011457, 0x1546, 0x43c5, {0xa5, 0xfe, 0x00, 0x8d, 0xee, 0xe3, 0xd3, 0xf0}}},
    {"Windows 7", {0x35138b9a, 0x5d96, 0x4fbd, {0x8e, 0x2d, 0xa2, 0x44, 0x02, 0x25, 0xf9, 0x3a}}},
    {"Windows 8", {0x4a2f28e3, 0x53b9, 0x4441, {0xba, 0x9c, 0xd6, 0x9d, 0x4a, 0x4a, 0x6e, 0x38}}},
    {"Windows 8.1", {0x1f676c76, 0x80e1, 0x4239, {0x95, 0xbb, 0x83, 0xd0, 0xf6, 0xd0, 0xda, 0x78}}},
    {"Windows 10 and 11",
     {0x8e0f7a12, 0xbfb3, 0x4fe8, {0xb9, 0xa5, 0x48, 0xfd, 0x50, 0xa1, 0x5a, 0x9a}}},
};

// One activation context: the program file's, or (null handle) this
// process's default one.
class ActivationContext {
public:
    explicit ActivationContext(bool ofProgramFile) {
        if (ofProgramFile) {
            ACTCTXA request = {};
            request.cbSize = sizeof(request);
            request.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
            request.lpSource = DEVORA_PROGRAM_EXE;
            request.lpResourceName = MAKEINTRESOURCEA(1);
            handle_ = CreateActCtxA(&request);
            created_ = handle_ != INVALID_HANDLE_VALUE;
        }
    }
    ~ActivationContext() {
        if (created_)
            ReleaseActCtx(handle_);
    }
    ActivationContext(const ActivationContext&) = delete;
    ActivationContext& operator=(const ActivationContext&) = delete;

    bool Usable(bool ofProgramFile) const { return !ofProgramFile || created_; }

    // The bytes QueryActCtxW returns for one class, empty when it fails.
    std::vector<BYTE> Query(ULONG infoClass, DWORD* index = nullptr) const {
        std::vector<BYTE> bytes(8192);
        SIZE_T written = 0;
        if (!QueryActCtxW(0, created_ ? handle_ : nullptr, index, infoClass, bytes.data(),
                          bytes.size(), &written)) {
            return {};
        }
        bytes.resize(written);
        return bytes;
    }

    // One value of the application settings, as Windows reads it at start;
    // empty with `error` set when the manifest does not hold it.
    std::wstring Setting(const wchar_t* settingsNamespace, const wchar_t* name,
                         DWORD* error) const {
        wchar_t value[64] = {};
        SIZE_T written = 0;
        *error = 0;
        if (!QueryActCtxSettingsW(0, created_ ? handle_ : nullptr, settingsNamespace, name, value,
                                  std::size(value), &written)) {
            *error = GetLastError();
            return {};
        }
        return value;
    }

private:
    HANDLE handle_ = nullptr;
    bool created_ = false;
};

// The OS entries of the compatibility section. Windows 10 and later return
// elements with a trailing MaxVersionTested (32 bytes after an 8-byte count);
// older ones and the SDK headers here know 20-byte elements after a 4-byte count.
std::vector<GUID> SupportedOsIds(const std::vector<BYTE>& bytes) {
    std::vector<GUID> ids;
    if (bytes.size() < sizeof(DWORD))
        return ids;
    DWORD count;
    memcpy(&count, bytes.data(), sizeof(count));
    size_t header = 0, stride = 0;
    if (bytes.size() == 8 + count * 32u) {
        header = 8;
        stride = 32;
    } else if (bytes.size() == 4 + count * 20u) {
        header = 4;
        stride = 20;
    } else {
        ADD_FAILURE() << "unexpected layout: " << bytes.size() << " bytes for " << count;
        return ids;
    }
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* element = bytes.data() + header + i * stride;
        GUID id;
        ACTCTX_COMPATIBILITY_ELEMENT_TYPE type;
        memcpy(&id, element, sizeof(id));
        memcpy(&type, element + sizeof(id), sizeof(type));
        if (type == ACTCTX_COMPATIBILITY_ELEMENT_TYPE_OS)
            ids.push_back(id);
    }
    return ids;
}

class ManifestTest : public testing::TestWithParam<bool> {};

TEST_P(ManifestTest, RunsAsInvokerWithoutUiAccess) {
    ActivationContext context(GetParam());
    ASSERT_TRUE(context.Usable(GetParam())) << "no activation context, error " << GetLastError();
    const std::vector<BYTE> bytes = context.Query(RunlevelInformationInActivationContext);
    ASSERT_EQ(bytes.size(), sizeof(ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION));
    ACTIVATION_CONTEXT_RUN_LEVEL_INFORMATION runLevel;
    memcpy(&runLevel, bytes.data(), sizeof(runLevel));
    EXPECT_EQ(runLevel.RunLevel, ACTCTX_RUN_LEVEL_AS_INVOKER);
    EXPECT_EQ(runLevel.UiAccess, 0u);
}

TEST_P(ManifestTest, DeclaresEverySupportedWindowsFromVistaOn) {
    ActivationContext context(GetParam());
    ASSERT_TRUE(context.Usable(GetParam())) << "no activation context, error " << GetLastError();
    const std::vector<GUID> ids =
        SupportedOsIds(context.Query(CompatibilityInformationInActivationContext));
    EXPECT_EQ(ids.size(), std::size(kSupportedOs));
    for (const SupportedOs& os : kSupportedOs) {
        bool found = false;
        for (const GUID& id : ids)
            found = found || IsEqualGUID(id, os.id);
        EXPECT_TRUE(found) << os.name;
    }
}

TEST_P(ManifestTest, HoldsOnlyTheProgramsOwnAssemblyForThisArchitecture) {
    ActivationContext context(GetParam());
    ASSERT_TRUE(context.Usable(GetParam())) << "no activation context, error " << GetLastError();
    // A dependency (Common Controls 6, say) would add a second assembly.
    const std::vector<BYTE> detail = context.Query(ActivationContextDetailedInformation);
    ASSERT_GE(detail.size(), sizeof(ACTIVATION_CONTEXT_DETAILED_INFORMATION));
    ACTIVATION_CONTEXT_DETAILED_INFORMATION details;
    memcpy(&details, detail.data(), sizeof(details));
    EXPECT_EQ(details.ulAssemblyCount, 1u);

    DWORD index = 1;
    const std::vector<BYTE> assembly =
        context.Query(AssemblyDetailedInformationInActivationContext, &index);
    ASSERT_GE(assembly.size(), sizeof(ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION));
    const auto* info =
        reinterpret_cast<const ACTIVATION_CONTEXT_ASSEMBLY_DETAILED_INFORMATION*>(assembly.data());
    ASSERT_NE(info->lpAssemblyEncodedAssemblyIdentity, nullptr);
    EXPECT_STREQ(info->lpAssemblyEncodedAssemblyIdentity, kIdentity);
}

// System aware: "true" in the 2005 settings, and nothing in the 2016 ones,
// whose dpiAwareness would take precedence from Windows 10 1607 on.
// "true/pm" or "per monitor" would leave the columns and icons, sized once at
// start, wrong after a move to a monitor of another DPI.
TEST_P(ManifestTest, DeclaresSystemDpiAwarenessOnly) {
    ActivationContext context(GetParam());
    ASSERT_TRUE(context.Usable(GetParam())) << "no activation context, error " << GetLastError();
    DWORD error = 0;
    EXPECT_EQ(context.Setting(L"http://schemas.microsoft.com/SMI/2005/WindowsSettings", L"dpiAware",
                              &error),
              L"true");
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(context.Setting(L"http://schemas.microsoft.com/SMI/2016/WindowsSettings",
                              L"dpiAwareness", &error),
              L"");
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_SXS_KEY_NOT_FOUND));
}

INSTANTIATE_TEST_SUITE_P(ProgramFileAndThisProcess, ManifestTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "ProgramFile" : "ThisProcess");
                         });

// The loader skips elements in a namespace it does not know; the text itself
// must not name a dependency either (comments aside).
TEST(ManifestText, NamesNoDependencyOutsideComments) {
    HMODULE program = LoadLibraryExA(DEVORA_PROGRAM_EXE, nullptr,
                                     LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(program, nullptr) << GetLastError();
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(1), RT_MANIFEST);
    ASSERT_NE(found, nullptr);
    const char* data = static_cast<const char*>(LockResource(LoadResource(program, found)));
    ASSERT_NE(data, nullptr);
    std::string text(data, SizeofResource(program, found));
    FreeLibrary(program);

    ASSERT_NE(text.find("<assembly"), std::string::npos) << text;
    for (size_t open; (open = text.find("<!--")) != std::string::npos;) {
        const size_t close = text.find("-->", open);
        ASSERT_NE(close, std::string::npos) << "unclosed comment";
        text.erase(open, close + 3 - open);
    }
    EXPECT_EQ(text.find("dependency"), std::string::npos) << text;
    EXPECT_EQ(text.find("dependentAssembly"), std::string::npos) << text;
}

}  // namespace

// The icon resources of the program file, as the loader picks from them: an
// image drawn for every size Windows asks for between 96 and 192 dpi, so
// that no icon is stretched from 16 x 16 at 125%, 150% or 200%.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "res/resource.h"

#ifndef DEVORA_PROGRAM_EXE
#error "DEVORA_PROGRAM_EXE must name the program"
#endif

namespace {

// The small icon (list, tray, title bars) at 100%, 125%, 150% and 200%, and
// the big one (Alt+Tab, Explorer, the Links dialog's picture).
const std::vector<int> kSmallSizes = {16, 20, 24, 32};
// The big icon adds 40, 48 and 64 pixels to the small sizes: 32 x 1.25 = 40, 32 x 1.5 = 48 and 32
// x 2 = 64.
const std::vector<int> kSmallAndBigSizes = {16, 20, 24, 32, 40, 48, 64};

struct IconCase {
    const char* name;
    int id;
    // A reference to one of the two vectors above, which live for the whole run, so each case
    // names its size list without copying it.
    const std::vector<int>& sizes;
};
const IconCase kIcons[] = {
    {"application", IDI_APPLICATION_ICON, kSmallAndBigSizes},
    {"idle", IDI_PRIORITY_IDLE, kSmallSizes},
    {"below normal", IDI_PRIORITY_BELOW_NORMAL, kSmallSizes},
    {"normal", IDI_PRIORITY_NORMAL, kSmallSizes},
    {"above normal", IDI_PRIORITY_ABOVE_NORMAL, kSmallSizes},
    {"high", IDI_PRIORITY_HIGH, kSmallSizes},
    {"realtime", IDI_PRIORITY_REALTIME, kSmallSizes},
};

#pragma pack(push, 2)
// One entry of an RT_GROUP_ICON resource. Packing to 2 keeps `id` straight after
// `bytesInResource`, so `sizeof` matches the 14-byte stride of the entries.
struct GroupIconEntry {
    BYTE width;
    BYTE height;
    BYTE colourCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(GroupIconEntry) == 14, "the resource layout of GRPICONDIRENTRY");

class ProgramFile {
public:
    // Loads the program file only for its resources, so none of its code runs. `module_` stays
    // null when loading fails, and the test checks that first.
    ProgramFile()
        : module_(LoadLibraryExA(DEVORA_PROGRAM_EXE, nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
    ~ProgramFile() {
        if (module_)
            FreeLibrary(module_);
    }
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;

    HMODULE Module() const { return module_; }

    // The returned bytes stay valid only while this object keeps the module loaded. A resource
    // that is not found gives null and a size of 0.
    const BYTE* Resource(const char* type, int id, DWORD* size) const {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        *size = found ? SizeofResource(module_, found) : 0;
        return found ? static_cast<const BYTE*>(LockResource(LoadResource(module_, found)))
                     : nullptr;
    }

private:
    HMODULE module_;
};

TEST(IconResources, HoldAnImageForEverySizeFrom96To192Dpi) {
    ProgramFile program;
    ASSERT_NE(program.Module(), nullptr) << GetLastError();
    for (const IconCase& icon : kIcons) {
        DWORD groupSize = 0;
        const BYTE* group = program.Resource(RT_GROUP_ICON, icon.id, &groupSize);
        ASSERT_NE(group, nullptr) << icon.name;
        // A group begins with three WORDs (reserved, type, count), so the count is at offset 4.
        ASSERT_GE(groupSize, 6u) << icon.name;
        WORD count;
        memcpy(&count, group + 4, sizeof(count));
        // The size must be exactly the header plus the entries. For example, the application's 7
        // sizes give 6 + 7 x 14 = 104 bytes.
        ASSERT_EQ(groupSize, 6u + count * sizeof(GroupIconEntry)) << icon.name;

        std::set<int> sizes;
        for (WORD i = 0; i < count; ++i) {
            GroupIconEntry entry;
            memcpy(&entry, group + 6 + i * sizeof(entry), sizeof(entry));
            EXPECT_EQ(entry.width, entry.height) << icon.name;
            EXPECT_EQ(entry.bitCount, 4) << icon.name << ": 16 colours";
            sizes.insert(entry.width);
        }
        for (int size : icon.sizes) {
            // Each size must appear exactly once. Because `sizes` is a set, an extra entry of the
            // same size does not raise the count.
            EXPECT_EQ(sizes.count(size), 1u) << icon.name << " has no " << size << " x " << size;

            // The loader's own choice for that size is the image drawn for it.
            const int chosen = LookupIconIdFromDirectoryEx(const_cast<BYTE*>(group), TRUE, size,
                                                           size, LR_DEFAULTCOLOR);
            DWORD imageSize = 0;
            const BYTE* image = program.Resource(RT_ICON, chosen, &imageSize);
            ASSERT_NE(image, nullptr) << icon.name << " at " << size;
            ASSERT_GE(imageSize, sizeof(BITMAPINFOHEADER)) << icon.name << " at " << size;
            BITMAPINFOHEADER header;
            memcpy(&header, image, sizeof(header));
            EXPECT_EQ(header.biWidth, size) << icon.name;
            // An icon image's header counts the colour bitmap and its mask together, so a 24-pixel
            // image reports a height of 48.
            EXPECT_EQ(header.biHeight, 2 * size) << icon.name << ": image and mask";
        }
    }
}

}  // namespace

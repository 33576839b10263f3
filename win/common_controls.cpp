/*
 * Loads comctl32 once, by its full system-folder path, and keeps the module and four resolved
 * entry points in one zero-initialised global record. Each wrapper goes through Loaded(), so
 * whichever wrapper runs first triggers the load, and later calls reuse the record. A missing
 * module or export leaves its pointer null, and the wrapper then returns its failure value instead
 * of calling through it.
 */
#include "win/common_controls.h"

namespace {

// Starts with a backslash because it is appended directly after the system folder path.
constexpr char kLibraryName[] = "\\comctl32.dll";

struct CommonControls {
    bool tried;
    HMODULE module;
    decltype(&InitCommonControls) initCommonControls;
    decltype(&ImageList_Create) imageListCreate;
    decltype(&ImageList_ReplaceIcon) imageListReplaceIcon;
    decltype(&ImageList_Destroy) imageListDestroy;
};

CommonControls gControls;

template <typename Function>
Function Resolve(HMODULE module, const char* name) {
    // Through a plain function pointer: GetProcAddress's type says nothing of
    // the real signature.
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// By full path: a bare name would be looked for in the program's folder and
// the current folder too, wherever SetDefaultDllDirectories is missing.
HMODULE LoadFromSystemFolder() {
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, sizeof(path));
    // Zero means the call failed; otherwise the folder plus the name, whose sizeof of 14 counts
    // the terminator, must fit the buffer, so a 250-character folder needs 264 bytes and is
    // refused.
    if (length == 0 || length + sizeof(kLibraryName) > sizeof(path)) {
        return nullptr;
    }
    lstrcpynA(path + length, kLibraryName, static_cast<int>(sizeof(path) - length));
    // Its own imports are then looked for beside it, in the system folder.
    return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

const CommonControls& Loaded() {
    if (!gControls.tried) {
        // Set before loading, so a failed load is never tried again and every later call sees the
        // same null pointers.
        gControls.tried = true;
        gControls.module = LoadFromSystemFolder();
        if (gControls.module) {
            HMODULE module = gControls.module;
            using InitFunction = decltype(&InitCommonControls);
            gControls.initCommonControls = Resolve<InitFunction>(module, "InitCommonControls");
            gControls.imageListCreate =
                Resolve<decltype(&ImageList_Create)>(module, "ImageList_Create");
            gControls.imageListReplaceIcon =
                Resolve<decltype(&ImageList_ReplaceIcon)>(module, "ImageList_ReplaceIcon");
            gControls.imageListDestroy =
                Resolve<decltype(&ImageList_Destroy)>(module, "ImageList_Destroy");
        }
    }
    return gControls;
}

}  // namespace

bool InitCommonControlsFromSystem() {
    const CommonControls& controls = Loaded();
    if (!controls.initCommonControls) {
        return false;
    }
    controls.initCommonControls();
    return true;
}

HIMAGELIST CreateImageList(int width, int height, UINT flags, int initial, int grow) {
    const CommonControls& controls = Loaded();
    return controls.imageListCreate ? controls.imageListCreate(width, height, flags, initial, grow)
                                    : nullptr;
}

int AppendIconToImageList(HIMAGELIST list, HICON icon) {
    const CommonControls& controls = Loaded();
    return controls.imageListReplaceIcon ? controls.imageListReplaceIcon(list, -1, icon) : -1;
}

bool DestroyImageList(HIMAGELIST list) {
    const CommonControls& controls = Loaded();
    return controls.imageListDestroy && controls.imageListDestroy(list);
}

/* A DLL that has no business in the program: copied beside it as
 * comctl32.dll, or anywhere a search might find it. Whatever loads it leaves
 * a mark, "<its own path>.loaded", and then fails: its DllMain refuses, so a
 * program that imports it statically does not start. The stubs only make it
 * look like the library it stands in for; nothing can call them. Plain C
 * without the stack protector: nothing of the runtime runs inside the
 * loader before the mark is written. */
#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    (void)reserved;
    if (reason == DLL_PROCESS_ATTACH) {
        char mark[MAX_PATH + 16];
        DWORD length = GetModuleFileNameA(instance, mark, MAX_PATH);
        if (length > 0 && length < MAX_PATH) {
            lstrcpynA(mark + length, ".loaded", 16);
            HANDLE file = CreateFileA(mark, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, NULL);
            if (file != INVALID_HANDLE_VALUE) {
                CloseHandle(file);
            }
        }
        return FALSE;
    }
    return TRUE;
}

void InitCommonControls(void) {}
void* ImageList_Create(void) { return NULL; }
int ImageList_ReplaceIcon(void) { return -1; }
int ImageList_Destroy(void) { return 0; }

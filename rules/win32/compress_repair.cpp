#include "rules/win32/compress_repair.h"

#include "win/file_replace.h"
#include "win/message_box.h"
#include "rules/data_file.h"

void Win32CompactionHost::ShowMessage(const char* text, MessageIcon icon) {
    ::ShowMessage(owner_, text,
                  MB_OK | (icon == MessageIcon::Warning ? MB_ICONWARNING : MB_ICONINFORMATION));
}

bool Win32CompactionHost::ReplaceWith(const char* source, const char* target) {
    return ReplaceWithCopyOf(source, target);
}

void CompressAndRepairDataFile(HWND owner, bool quiet) {
    Win32CompactionHost host(owner);
    CompactDataFile(host, CompactionFiles{kDataFileName, kDataSwapName}, quiet);
}

#include "rules/win32/compress_repair.h"

#include "win/message_box.h"
#include "rules/compaction.h"
#include "rules/data_file.h"

namespace {

class Win32CompactionHost : public CompactionHost {
public:
    explicit Win32CompactionHost(HWND owner) : owner_(owner) {}

    void ShowMessage(const char* text, MessageIcon icon) override {
        ::ShowMessage(owner_, text,
                      MB_OK | (icon == MessageIcon::Warning ? MB_ICONWARNING : MB_ICONINFORMATION));
    }
    bool CopyOver(const char* source, const char* target) override {
        return CopyFileA(source, target, FALSE) != FALSE;
    }

private:
    HWND owner_;
};

}  // namespace

void CompressAndRepairDataFile(HWND owner, bool quiet) {
    Win32CompactionHost host(owner);
    CompactDataFile(host, CompactionFiles{kDataFileName, kDataSwapName}, quiet);
}

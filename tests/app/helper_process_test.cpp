// The helper processes the enforcement tests start: at normal class whatever
// the test's own class, and ended with their objects.
#include "support/helper_process.h"

#include <gtest/gtest.h>

#include "support/scratch_folder.h"

namespace {

TEST(HelperProcess, StartsAtNormalClassWhateverTheTestsOwnAndEndsWithItsObject) {
    ScratchFolder folder;
    const std::string path = folder.Path() + "\\sub\\helper.exe";
    const DWORD ownClasses[] = {IDLE_PRIORITY_CLASS, BELOW_NORMAL_PRIORITY_CLASS,
                                HIGH_PRIORITY_CLASS, REALTIME_PRIORITY_CLASS};
    // Setting each of these classes on this process before the helper starts means a helper that
    // took its parent's class would report it instead of NORMAL_PRIORITY_CLASS.
    for (DWORD own : ownClasses) {
        SCOPED_TRACE(own);
        ASSERT_TRUE(SetPriorityClass(GetCurrentProcess(), own));
        HANDLE watch = nullptr;
        {
            const HelperProcess helper(path);
            EXPECT_TRUE(helper.Running());
            EXPECT_EQ(helper.PriorityClass(), static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
            EXPECT_FALSE(helper.ReportedPath().empty());
            // The duplicate holds only SYNCHRONIZE but outlives the helper object, so the
            // zero-timeout wait after the scope shows whether destroying the helper had already
            // ended its process.
            DuplicateHandle(GetCurrentProcess(), helper.Handle(), GetCurrentProcess(), &watch,
                            SYNCHRONIZE, FALSE, 0);
        }
        ASSERT_NE(watch, nullptr);
        EXPECT_EQ(WaitForSingleObject(watch, 0), WAIT_OBJECT_0) << "still running";
        CloseHandle(watch);
    }
    // Restores the class so later tests in this process do not run at the last one set,
    // REALTIME_PRIORITY_CLASS.
    SetPriorityClass(GetCurrentProcess(), NORMAL_PRIORITY_CLASS);
}

}  // namespace

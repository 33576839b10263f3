/*
 * Hands the DataFile, its two backups, the repair copy and that copy's ".old" to
 * PutBackLeftoverCopy, one at a time in that order, the repair names being built from the shared
 * suffix.
 */
#include "rules/win32/data_file_leftovers.h"

#include <cstdio>

#include "win/file_replace.h"
#include "rules/compaction.h"
#include "rules/data_file.h"

void PutBackLeftoverDataFiles() {
    char repairCopy[64];
    char olderRepairCopy[64];
    snprintf(repairCopy, sizeof(repairCopy), "%s%s", kDataFileName, kRepairCopySuffix);
    snprintf(olderRepairCopy, sizeof(olderRepairCopy), "%s.old", repairCopy);
    const char* const files[] = {kDataFileName, kDataFileBackupName, kDataFileOlderBackupName,
                                 repairCopy, olderRepairCopy};
    for (const char* file : files) {
        PutBackLeftoverCopy(file);
    }
}

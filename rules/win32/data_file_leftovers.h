#pragma once

// At start-up, before the DataFile is first read: a DataFile, backup or
// repair copy whose replacement a kill or a power cut cut short gets back
// its name from the whole copy beside it (PutBackLeftoverCopy). Files that
// are there are never touched.
void PutBackLeftoverDataFiles();

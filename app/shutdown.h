#pragma once

// Copies "Velloran_DEVORA.dta.txt.old" over ".old.old", then the DataFile over
// ".old", in the current folder, each through a flushed copy beside the
// target moved over it in one step (RotateCopies). Only when the DataFile
// can be read and differs from ".old" byte for byte. A copy that fails
// leaves its target as it was; when the first fails the second is not made,
// so that no generation is lost.
void RotateDataFileBackups();

// Takes down what StartUp made, in order, rotates the backups and returns the
// process result (1).
int ShutDown();

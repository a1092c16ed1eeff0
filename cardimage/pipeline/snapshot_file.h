// The snapshot: while Carvell works on a picture it keeps a copy of the
// input on disk, a BMP file in the current directory named by the time in
// seconds ("1767225600.bmp"), so that the picture of a call that never
// returns can be looked at afterwards.
//
// The snapshot never touches a file it did not create: it is created only
// when no file or link of that name exists (an exclusive create, which
// never follows a link), written through the handle of that create, and
// removed only by the call that created it.
#pragma once

#include <stdint.h>

#include "BitmapImage.h"

namespace cardimage {

const int kSnapshotNameBytes = 32;

// "<seconds>.bmp", seconds in decimal.
void MakeSnapshotName(int64_t seconds, char (&name)[kSnapshotNameBytes]);

// Creates fileName exclusively and writes picture (24, 8 or 1 bit) into
// it as a BMP file: the headers and colour table of the library's BMP
// files, then the first imageSize bytes of pixels. Returns true when this
// call created the file, whether or not every byte could be written (a
// short file is still this call's to remove); false when the file could
// not be created, for instance because a file of that name exists.
bool CreateSnapshotFile(const BitmapImage& picture, const char* fileName);

// Removes fileName, which CreateSnapshotFile created; the outcome is not
// examined.
void RemoveSnapshotFile(const char* fileName);

// Test seam: with snapshots off, CarvellEx neither writes nor removes a
// snapshot (benchmarks use it to measure the share of the file work).
// Returns the setting before.
bool SetSnapshotFilesEnabled(bool enabled);
bool SnapshotFilesEnabled();

}  // namespace cardimage

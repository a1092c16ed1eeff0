// The names of the picture files that ReadPictureDataToBmp writes, made
// from the caller's fileName:
//
//   fileName    one picture     two pictures
//   7.bmp       7.bmp           7-0.bmp, 7-1.bmp
//   scan        scan.bmp        scan-0.bmp, scan-1.bmp
//   card.BMP    card.BMP.bmp    card.BMP-0.bmp, card.BMP-1.bmp
//   .bmp        .bmp            -0.bmp, -1.bmp
//
// Only a lower-case ".bmp" at the very end counts as the extension.
#pragma once

#include <cstddef>

namespace device {

// A zero-filled name buffer of strlen(fileName) + 16 bytes, room for any of
// the names above; nullptr when it cannot be allocated. Free with
// ReleasePictureFileName.
char* AllocatePictureFileName(const char* fileName);
void ReleasePictureFileName(char* nameBuffer);

// True when fileName ends in exactly ".bmp".
bool EndsInBmpExtension(const char* fileName);

// Writes into nameBuffer (from AllocatePictureFileName for the same
// fileName) the name of picture side (0 or 1) of pictureCount (1 or 2).
void BuildPictureFileName(const char* fileName, int pictureCount, int side, char* nameBuffer);

}  // namespace device

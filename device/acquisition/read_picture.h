// The picture operation of the device library: asks the unit for the
// scanned side(s) of a card, fetches them and stores them as BMP files.
// The caller holds the library's lock.
#pragma once

namespace device {

int ReadPictureDataToBmpLocked(const char* fileName, int* pictureMode, int threshold);

}  // namespace device

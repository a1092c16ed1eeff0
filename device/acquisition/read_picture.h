// The picture operation of the device library: asks the unit for the
// scanned side(s) of a card, fetches them and stores them as BMP files.
// The status read before the picture query, then each status reply of the
// ready polls, is kept in libraryStatus of the library's state record
// (state/device_state.h): the unit's latest known state, which is all the
// call leaves behind besides its files. The caller holds the library's
// lock.
#pragma once

#include "VelmoraDll.h"

namespace device {

constexpr int kThresholdMinimum = 0;
constexpr int kThresholdMaximum = 255;

// 1 when every picture was received, prepared and written completely; 0 on
// any failure. *pictureMode receives 1, 2 or 3 once the picture query is
// answered. Every buffer of the call is released on every path, and
// nothing more is sent to the unit after a failure.
int ReadPictureDataToBmpLocked(const char* fileName, int* pictureMode, int threshold);

}  // namespace device

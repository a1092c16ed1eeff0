// ReadPictureDataToBmp: the whole picture exchange under the lock.
#include "VelmoraDll.h"
#include "acquisition/read_picture.h"
#include "exports/export_lock.h"

VELMORA_API int VELMORA_CALL ReadPictureDataToBmp(const char* fileName, int* pictureMode, int threshold) {
  return device::RunExclusively([fileName, pictureMode, threshold] {
    return device::ReadPictureDataToBmpLocked(fileName, pictureMode, threshold);
  });
}

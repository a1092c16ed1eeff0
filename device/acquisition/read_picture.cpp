// The picture operation: a placeholder that fetches nothing and fails,
// until the acquisition itself is written.
#include "acquisition/read_picture.h"

namespace device {

int ReadPictureDataToBmpLocked(const char* /*fileName*/, int* /*pictureMode*/, int /*threshold*/) { return 0; }

}  // namespace device

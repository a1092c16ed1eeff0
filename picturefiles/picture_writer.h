// Writing a picture in the format its file name asks for: .bmp, .png,
// .tif/.tiff or .jpg/.jpeg, with the picture's resolution. The tools'
// one way to write a file.
#pragma once

#include <string>

#include "picture_files.h"

namespace picturefiles {

// False, with the reason in error (naming the file and the system's
// words), for an extension this build does not write or a failed write.
bool WritePictureFile(const Picture& picture, const std::string& path, std::string& error);

}  // namespace picturefiles

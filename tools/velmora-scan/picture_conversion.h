// velmora-scan's other formats: the device library writes 8-bit grey BMP
// files; for --format png, tiff or jpeg each is read back and written in
// that format (same pixels, same resolution) with the format's extension,
// and the BMP file is removed once the new file is complete.
#pragma once

#include <string>

#include "scan_options.h"

// bmpName "card-0.bmp" becomes *written "card-0.png". False, with the
// reason (file name and the system's words) in *error; the BMP file then
// stays.
bool ConvertPicture(const std::string& bmpName, PictureFormat format, std::string* written,
                    std::string* error);

// The writer by extension (see picture_writer.h).
#include "picture_writer.h"

#include "bmp_files.h"
#include "jpeg_files.h"
#include "png_files.h"
#include "tiff_files.h"

namespace picturefiles {

// Picks the writer from the path's extension and passes its result and error text straight back. A
// name without a usable format is refused before a writer is called, so no file is touched.
bool WritePictureFile(const Picture& picture, const std::string& path, std::string& error) {
  const FileFormat format = FormatOfName(path);
  if (format == FileFormat::kUnknown || !FormatSupported(format)) {
    error = path + ": the name must end in the extension of a format this build writes (" +
            SupportedFormatNames() + ": .bmp, .png, .tif, .jpg)";
    return false;
  }
  switch (format) {
    case FileFormat::kPng:
      return WritePngFile(picture, path, error);
    case FileFormat::kJpeg:
      return WriteJpegFile(picture, path, error);
    case FileFormat::kTiff:
      return WriteTiffFile(picture, path, error);
    // Only kBmp can get here: kUnknown was refused above and the other kinds have their own cases.
    default:
      return WriteBmpFile(picture, path, error);
  }
}

}  // namespace picturefiles

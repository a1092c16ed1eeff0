// Picture files as the carvell tool hands them to the card image library:
// every form picturefiles/ reads (BMP, PNG, JPEG, TIFF), in the layout
// that Carvell takes. Row 0 is the bottom row of the picture as a viewer
// shows it, as in the BMP files that the card image library writes (so
// its own snapshot files read back into the very same buffer); 8-bit
// pixels are grey levels and set 1-bit pixels are the bright ones; a
// 32-bit picture is read as 24-bit. A TIFF file gives one picture a page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "picture_files.h"

namespace carvell_tool {

using picturefiles::Picture;

// Largest side and byte size of a picture that the tool reads, and of a
// file.
constexpr int kMaxPictureSide = 30000;                            // pixels
constexpr std::int64_t kMaxPictureBytes = std::int64_t{1} << 30;  // 1 GiB
constexpr std::int64_t kMaxFileBytes = kMaxPictureBytes + 4096;
constexpr picturefiles::ReadRules kToolReadRules = {kMaxPictureSide, kMaxPictureBytes, false};

// Decodes a picture file (its kind told by its first bytes) into its
// pages: one for every kind but TIFF. In a BMP file, 8-bit pixels become
// grey levels through the palette (a grey palette keeps them as they are,
// any other gives each entry's luma) and 1-bit pixels are set where the
// palette's colour is the brighter of the two. False, with the reason in
// error, for a file of another kind or one the readers refuse.
bool DecodeCardPictures(const std::vector<std::uint8_t>& bytes, std::vector<Picture>& pages,
                        std::string& error);

// The first page only (tests and callers that take one picture).
bool DecodeCardPicture(const std::vector<std::uint8_t>& bytes, Picture& picture, std::string& error);

// Reads the file at path and decodes it as DecodeCardPictures does; the
// single form gives the first page.
bool LoadCardPictures(const std::string& path, std::vector<Picture>& pages, std::string& error);
bool LoadCardPicture(const std::string& path, Picture& picture, std::string& error);

}  // namespace carvell_tool

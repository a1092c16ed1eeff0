// What a failed read left behind. A read of two pictures may fail after it
// wrote the first; velmora-scan names such a file as kept from this read,
// and only when the read wrote it and it is complete. A name whose file is
// as it was before the read (the caller's earlier picture, which the
// device library never touches when it cannot write a new one) is not
// named.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// What answers to a name at one moment: enough to tell whether a read
// wrote it (a new file takes the name whole, so it changes its write time
// or its size).
struct PictureFileState {
  bool exists = false;
  std::uintmax_t size = 0;
  std::filesystem::file_time_type written{};

  bool operator==(const PictureFileState& other) const {
    return exists == other.exists && size == other.size && written == other.written;
  }
};

PictureFileState StateOfPictureFile(const std::string& name);

// True when the file is an 8-bit BMP file as the device library writes
// it, whole: its headers agree with each other and with its length.
bool IsCompletePictureFile(const std::string& name);

// True when the read changed the name's file and left it complete.
bool KeptFromThisRead(const std::string& name, const PictureFileState& before);

// Picture file names (see picture_file_names.h).
#include "picture/picture_file_names.h"

#include <cstdint>
#include <cstring>

#include "picture/picture_memory.h"

namespace device {
namespace {

constexpr char kExtension[] = ".bmp";
constexpr std::size_t kExtensionLength = sizeof(kExtension) - 1;
constexpr const char* kSideSuffixes[] = {"-0", "-1"};
// Beyond the caller's name: a side suffix, the extension and the final
// zero, with room to spare.
constexpr std::size_t kNameReserveBytes = 16;

}  // namespace

char* AllocatePictureFileName(const char* fileName) {
  const std::uint64_t length = std::strlen(fileName);
  return static_cast<char*>(AllocatePictureMemory(length + kNameReserveBytes));
}

void ReleasePictureFileName(char* nameBuffer) { ReleasePictureMemory(nameBuffer); }

bool EndsInBmpExtension(const char* fileName) {
  const std::size_t length = std::strlen(fileName);
  return length >= kExtensionLength &&
         std::memcmp(fileName + length - kExtensionLength, kExtension, kExtensionLength) == 0;
}

void BuildPictureFileName(const char* fileName, int pictureCount, int side, char* nameBuffer) {
  const std::size_t length = std::strlen(fileName);
  const bool hasExtension = EndsInBmpExtension(fileName);
  if (pictureCount == 1) {
    std::memcpy(nameBuffer, fileName, length + 1);
    if (!hasExtension) std::memcpy(nameBuffer + length, kExtension, kExtensionLength + 1);
    return;
  }
  const std::size_t stemLength = hasExtension ? length - kExtensionLength : length;
  std::memcpy(nameBuffer, fileName, stemLength);
  const char* suffix = kSideSuffixes[side == 0 ? 0 : 1];
  std::memcpy(nameBuffer + stemLength, suffix, 2);
  std::memcpy(nameBuffer + stemLength + 2, kExtension, kExtensionLength + 1);
}

}  // namespace device

// The snapshot file: its name, its exclusive creation and its removal.
// The operating system's file calls are kept to this file: CreateFileA
// with CREATE_NEW on Windows, open with O_CREAT | O_EXCL | O_NOFOLLOW
// elsewhere. The BMP layout is the one of WriteBitmapFile (little-endian
// headers, a grey or black-and-white colour table), written through the
// handle of the exclusive create so that no other file can be reached
// through the name between creating and writing.
#include "pipeline/snapshot_file.h"

#include <stdio.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cardimage {
namespace {

bool snapshotFilesEnabled = true;

const uint32_t kFileHeaderBytes = 14;
const uint32_t kInfoHeaderBytes = 40;
const uint32_t kPixelsPerMetre = 2834;  // the 8- and 1-bit files' resolution

#ifdef _WIN32
typedef HANDLE SnapshotHandle;
const SnapshotHandle kNoSnapshot = INVALID_HANDLE_VALUE;

SnapshotHandle CreateExclusive(const char* name) {
  return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteBlock(SnapshotHandle file, const unsigned char* bytes, uint32_t count) {
  while (count > 0) {
    DWORD done = 0;
    if (!WriteFile(file, bytes, count, &done, nullptr) || done == 0) return false;
    bytes += done;
    count -= done;
  }
  return true;
}

void CloseSnapshot(SnapshotHandle file) { CloseHandle(file); }
void RemoveByName(const char* name) { DeleteFileA(name); }
#else
typedef int SnapshotHandle;
const SnapshotHandle kNoSnapshot = -1;

SnapshotHandle CreateExclusive(const char* name) {
  return open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool WriteBlock(SnapshotHandle file, const unsigned char* bytes, uint32_t count) {
  while (count > 0) {
    ssize_t done = write(file, bytes, count);
    if (done <= 0) return false;
    bytes += done;
    count -= static_cast<uint32_t>(done);
  }
  return true;
}

void CloseSnapshot(SnapshotHandle file) { close(file); }
void RemoveByName(const char* name) { unlink(name); }
#endif

void Put16(unsigned char* at, uint32_t value) {
  at[0] = static_cast<unsigned char>(value & 0xFF);
  at[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

void Put32(unsigned char* at, uint32_t value) {
  Put16(at, value & 0xFFFF);
  Put16(at + 2, value >> 16);
}

// File header, information header and colour table of a BMP file of the
// picture's depth, into headers (at most 14 + 40 + 1024 bytes). Returns
// their length.
uint32_t ComposeHeaders(const BitmapImage& picture, unsigned char* headers) {
  const uint32_t entries = picture.bitCount == 8 ? 256 : (picture.bitCount == 1 ? 2 : 0);
  const uint32_t pixelOffset = kFileHeaderBytes + kInfoHeaderBytes + 4 * entries;
  const uint32_t resolution = picture.bitCount == 24 ? 0 : kPixelsPerMetre;
  const uint32_t imageSize = static_cast<uint32_t>(picture.imageSize);
  memset(headers, 0, pixelOffset);
  Put16(headers + 0, 0x4D42);  // "BM"
  Put32(headers + 2, imageSize + pixelOffset);
  Put32(headers + 10, pixelOffset);
  unsigned char* info = headers + kFileHeaderBytes;
  Put32(info + 0, kInfoHeaderBytes);
  Put32(info + 4, static_cast<uint32_t>(picture.width));
  Put32(info + 8, static_cast<uint32_t>(picture.height));
  Put16(info + 12, 1);  // planes
  Put16(info + 14, static_cast<uint32_t>(picture.bitCount));
  Put32(info + 20, imageSize);
  Put32(info + 24, resolution);
  Put32(info + 28, resolution);
  unsigned char* palette = info + kInfoHeaderBytes;
  for (uint32_t i = 0; i < entries; ++i) {
    // 8 bit: a linear grey scale; 1 bit: black, then white.
    const unsigned char level = static_cast<unsigned char>(entries == 2 ? i * 255 : i);
    palette[4 * i + 0] = level;
    palette[4 * i + 1] = level;
    palette[4 * i + 2] = level;
  }
  return pixelOffset;
}

}  // namespace

void MakeSnapshotName(int64_t seconds, char (&name)[kSnapshotNameBytes]) {
  snprintf(name, sizeof name, "%lld.bmp", static_cast<long long>(seconds));
}

bool CreateSnapshotFile(const BitmapImage& picture, const char* fileName) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) return false;
  if (picture.imageSize < 0 || (picture.imageSize > 0 && picture.pixels == nullptr)) return false;
  const SnapshotHandle file = CreateExclusive(fileName);
  if (file == kNoSnapshot) return false;
  unsigned char headers[kFileHeaderBytes + kInfoHeaderBytes + 4 * 256];
  const uint32_t headerBytes = ComposeHeaders(picture, headers);
  if (WriteBlock(file, headers, headerBytes)) {
    WriteBlock(file, picture.pixels, static_cast<uint32_t>(picture.imageSize));
  }
  CloseSnapshot(file);
  return true;
}

void RemoveSnapshotFile(const char* fileName) { RemoveByName(fileName); }

bool SetSnapshotFilesEnabled(bool enabled) {
  const bool before = snapshotFilesEnabled;
  snapshotFilesEnabled = enabled;
  return before;
}

bool SnapshotFilesEnabled() { return snapshotFilesEnabled; }

}  // namespace cardimage

// The snapshot file: its name, its exclusive creation and its removal.
// The operating system's file calls are kept to this file: CreateFileA
// with CREATE_NEW on Windows (marked temporary), open with O_CREAT |
// O_EXCL | O_NOFOLLOW elsewhere. The headers are those of WriteBitmapFile
// (bitmap_file_headers.h), written through the handle of the exclusive
// create so that no other file can be reached through the name between
// creating and writing.
#include "pipeline/snapshot_file.h"

#include <stdio.h>
#include <string.h>

#include "image/bitmap_file_headers.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace cardimage {
namespace {

bool snapshotFilesEnabled = true;

#ifdef _WIN32
typedef HANDLE SnapshotHandle;
const SnapshotHandle kNoSnapshot = INVALID_HANDLE_VALUE;

// The file lives only while the call runs: marked temporary, its data
// stays in the file cache instead of being written out to the disk before
// it is deleted.
SnapshotHandle CreateExclusive(const char* name) {
  return CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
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

}  // namespace

void MakeSnapshotName(int64_t seconds, char (&name)[kSnapshotNameBytes]) {
  snprintf(name, sizeof name, "%lld.bmp", static_cast<long long>(seconds));
}

bool CreateSnapshotFile(const BitmapImage& picture, const char* fileName) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) return false;
  if (picture.imageSize < 0 || (picture.imageSize > 0 && picture.pixels == nullptr)) return false;
  const SnapshotHandle file = CreateExclusive(fileName);
  if (file == kNoSnapshot) return false;
  unsigned char headers[kBitmapHeadersMaxBytes];
  const int headerBytes = ComposeBitmapHeaders(picture, headers);
  if (WriteBlock(file, headers, static_cast<uint32_t>(headerBytes))) {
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

// The snapshot file: its name, its exclusive creation and its removal,
// through the platform layer's short-lived files (platform/new_file.h).
// The headers are those of WriteBitmapFile (bitmap_file_headers.h),
// written through the handle of the exclusive create so that no other
// file can be reached through the name between creating and writing.
#include "pipeline/snapshot_file.h"

#include <stdio.h>

#include "analysis/analysis_state.h"
#include "image/bitmap_file_headers.h"
#include "platform/new_file.h"
#include "platform/platform.h"

namespace cardimage {

void MakeSnapshotName(int64_t seconds, char (&name)[kSnapshotNameBytes]) {
  snprintf(name, sizeof name, "%lld.bmp", static_cast<long long>(seconds));
}

bool CreateSnapshotFile(const BitmapImage& picture, const char* fileName) {
  if (picture.bitCount != 24 && picture.bitCount != 8 && picture.bitCount != 1) return false;
  if (picture.imageSize < 0 || (picture.imageSize > 0 && picture.pixels == nullptr)) return false;
  const platform::FileHandle file = platform::CreateNewTemporaryFile(fileName);
  if (file == platform::kInvalidFile) return false;
  unsigned char headers[kBitmapHeadersMaxBytes];
  const int headerBytes = ComposeBitmapHeaders(picture, headers);
  if (platform::WriteNewFile(file, headers, static_cast<uint32_t>(headerBytes))) {
    platform::WriteNewFile(file, picture.pixels, static_cast<uint32_t>(picture.imageSize));
  }
  platform::CloseNewFile(file);
  return true;
}

void RemoveSnapshotFile(const char* fileName) { platform::DeleteFileByName(fileName); }

bool SetSnapshotFilesEnabled(bool enabled) {
  const bool before = analysisState.switches.snapshotFiles;
  analysisState.switches.snapshotFiles = enabled;
  return before;
}

bool SnapshotFilesEnabled() { return analysisState.switches.snapshotFiles; }

}  // namespace cardimage

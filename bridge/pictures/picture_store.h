// The pictures of the scans, kept as files in the bridge's private folder
// under random names until they expire, are deleted, or the bridge stops:
// they are copies of identity cards.
//
// Each side gets an id of 128 random bits (32 hex digits) from the system's
// generator; its files are <id>.bmp, as the device library wrote it, and
// <id>.png. A request names a picture only by an id that the store looks up
// in its own table: no text from a request is ever part of a file name.
// Every call is safe from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>

namespace bridge {

enum class PictureFormat { kBmp, kPng };

struct StoredPicture {
  std::string id;
  int side = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint64_t expiresAt = 0;  // milliseconds on the store's clock
};

class PictureStore {
 public:
  using Clock = std::function<std::uint64_t()>;  // milliseconds, monotonic

  PictureStore(std::filesystem::path folder, std::uint32_t lifetimeSeconds, Clock clock);
  ~PictureStore();
  PictureStore(const PictureStore&) = delete;
  PictureStore& operator=(const PictureStore&) = delete;

  // A fresh random file name for a scan ("scan-<32 hex digits>.bmp"), or
  // empty when the generator fails.
  static std::string NewScanFileName();
  // 32 lower-case hex digits, from the generator; empty on failure.
  static std::string NewRandomId();
  static bool IsPictureId(const std::string& text);

  // Takes a BMP file the device library wrote into the folder: checks and
  // reads it, gives it an id, renames it and writes its PNG. On failure the
  // file is deleted and *error says why.
  bool Adopt(const std::string& writtenName, int side, StoredPicture* picture, std::string* error);
  // A picture's file; false when the id is unknown (or expired).
  bool Read(const std::string& id, PictureFormat format, std::string* bytes) const;
  bool Remove(const std::string& id);
  // Deletes a file of the folder by a name the bridge made (a failed scan's
  // leftovers).
  void DeleteWritten(const std::string& writtenName);
  // Removes the pictures whose time is up; how many.
  int RemoveExpired();
  void RemoveAll();
  std::size_t Count() const;
  std::uint32_t LifetimeSeconds() const { return lifetimeSeconds_; }

 private:
  std::filesystem::path FileOf(const std::string& id, PictureFormat format) const;
  void DeleteFiles(const std::string& id);

  const std::filesystem::path folder_;
  const std::uint32_t lifetimeSeconds_;
  const Clock clock_;
  mutable std::mutex lock_;
  std::map<std::string, StoredPicture> pictures_;
};

}  // namespace bridge

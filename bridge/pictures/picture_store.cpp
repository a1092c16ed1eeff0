// The picture store (picture_store.h). Files are read and written whole
// through std::filesystem paths, so the folder may lie under a user name
// outside the ANSI code page on Windows.
#include "pictures/picture_store.h"

#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>
#include <vector>

#include "files/random_hex.h"
#include "pictures/grey_picture.h"

namespace bridge {

namespace fs = std::filesystem;

namespace {

// Counted in bytes; as hex text an id is twice as long, the 2 * 16 = 32 characters that
// IsPictureId demands.
constexpr std::size_t kIdBytes = 16;  // 128 bits

// Replaces whatever *bytes held. An empty file counts as read and leaves *bytes empty; false means
// the file did not open or the stream broke while reading.
bool ReadWholeFile(const fs::path& path, std::string* bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return !in.bad();
}

bool WriteWholeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show only here; the result is therefore
  // taken after it. A file that never opened fails the same check.
  out.close();
  return !out.fail();
}

}  // namespace

PictureStore::PictureStore(fs::path folder, std::uint32_t lifetimeSeconds, Clock clock)
    : folder_(std::move(folder)), lifetimeSeconds_(lifetimeSeconds), clock_(std::move(clock)) {}

PictureStore::~PictureStore() { RemoveAll(); }

std::string PictureStore::NewRandomId() { return RandomHex(kIdBytes); }

std::string PictureStore::NewScanFileName() {
  const std::string id = NewRandomId();
  // An empty id is passed on as it is, or a failed generator would yield the fixed name
  // "scan-.bmp".
  return id.empty() ? id : "scan-" + id + ".bmp";
}

bool PictureStore::IsPictureId(const std::string& text) {
  if (text.size() != 2 * kIdBytes) return false;
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

fs::path PictureStore::FileOf(const std::string& id, PictureFormat format) const {
  return folder_ / (id + (format == PictureFormat::kPng ? ".png" : ".bmp"));
}

// Works without the lock until both files exist, and only then enters the id in the table, so Read
// can never find a half-made picture.
bool PictureStore::Adopt(const std::string& writtenName, int side, StoredPicture* picture,
                         std::string* error) {
  const fs::path written = folder_ / writtenName;
  // With a null reason *error stays as ReadGreyBmp left it. The removal's own error is dropped so
  // that it cannot hide the first one.
  const auto discard = [&written, error](const char* why) {
    if (why != nullptr) *error = why;
    std::error_code ignored;
    fs::remove(written, ignored);
    return false;
  };
  std::string bmp;
  GreyPicture grey;
  if (!ReadWholeFile(written, &bmp)) return discard("the picture file is missing");
  if (!ReadGreyBmp(bmp, &grey, error)) return discard(nullptr);
  const std::string id = NewRandomId();
  if (id.empty()) return discard("the system's random generator failed");
  std::error_code failure;
  fs::rename(written, FileOf(id, PictureFormat::kBmp), failure);
  if (failure) return discard("the picture file cannot be renamed");
  if (!WriteWholeFile(FileOf(id, PictureFormat::kPng), EncodeGreyPng(grey))) {
    // The BMP already bears its new name, so discard would miss it; this removes it together with
    // a partly written PNG.
    DeleteFiles(id);
    *error = "the PNG file cannot be written";
    return false;
  }
  std::lock_guard<std::mutex> guard(lock_);
  StoredPicture& stored = pictures_[id];
  // Widening before the multiplication keeps long lifetimes from wrapping at 32 bits. With a clock
  // of 10000 and 300 seconds, expiresAt is 310000.
  stored =
      StoredPicture{id, side, grey.width, grey.height, clock_() + std::uint64_t{lifetimeSeconds_} * 1000};
  *picture = stored;
  return true;
}

bool PictureStore::Read(const std::string& id, PictureFormat format, std::string* bytes) const {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = pictures_.find(id);
  // A picture is refused from the very millisecond it expires, even if RemoveExpired has not run
  // yet.
  if (found == pictures_.end() || found->second.expiresAt <= clock_()) return false;
  // The lock is still held, so Remove and RemoveExpired cannot delete the file during the read.
  return ReadWholeFile(FileOf(found->first, format), bytes);
}

void PictureStore::DeleteFiles(const std::string& id) {
  std::error_code ignored;
  fs::remove(FileOf(id, PictureFormat::kBmp), ignored);
  fs::remove(FileOf(id, PictureFormat::kPng), ignored);
}

bool PictureStore::Remove(const std::string& id) {
  std::lock_guard<std::mutex> guard(lock_);
  auto found = pictures_.find(id);
  if (found == pictures_.end()) return false;
  // Must come before the erase, which destroys the key that found->first refers to.
  DeleteFiles(found->first);
  pictures_.erase(found);
  return true;
}

void PictureStore::DeleteWritten(const std::string& writtenName) {
  std::error_code ignored;
  fs::remove(folder_ / writtenName, ignored);
}

int PictureStore::RemoveExpired() {
  std::lock_guard<std::mutex> guard(lock_);
  const std::uint64_t now = clock_();
  int removed = 0;
  for (auto it = pictures_.begin(); it != pictures_.end();) {
    if (it->second.expiresAt <= now) {
      DeleteFiles(it->first);
      // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
      it = pictures_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

void PictureStore::RemoveAll() {
  std::lock_guard<std::mutex> guard(lock_);
  for (const auto& entry : pictures_) DeleteFiles(entry.first);
  pictures_.clear();
}

std::size_t PictureStore::Count() const {
  std::lock_guard<std::mutex> guard(lock_);
  return pictures_.size();
}

}  // namespace bridge

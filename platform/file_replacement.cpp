// The common part of a file replacement (see platform/file_replacement.h):
// the temporary name, the order of the steps and the clean-up on every
// path. The steps themselves are the system's (replacement_steps.h).
#include "platform/file_replacement.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/failure.h"
#include "replacement_steps.h"

namespace platform {
namespace {

// The tag has 32 bits, so it fills exactly eight hex digits and the suffix takes 15 bytes with its
// zero.
constexpr char kTemporaryFormat[] = ".~%08lx.tmp";
constexpr std::size_t kTemporarySuffixBytes = 16;  // ".~" + 8 hex + ".tmp" + zero, with room
constexpr int kNameAttempts = 16;                  // names tried while each is taken
constexpr std::uint32_t kLargestWrite = 1u << 30;  // bytes handed to one write call

// Shared by all threads; relaxed order is enough because only the distinctness of the counts
// matters.
std::atomic<std::uint32_t> replacementCount{0};

// A name nobody is likely to hold: the process, the time and a count.
std::uint32_t NextTag() {
  const std::uint32_t count = replacementCount.fetch_add(1, std::memory_order_relaxed);
  const std::uint32_t mixed = replacement::ProcessNumber() * 2654435761u ^
                              static_cast<std::uint32_t>(std::time(nullptr)) * 40503u ^ count * 69069u;
  // Within one process and one second only the count differs. Its multiplier is odd and this
  // folding step is reversible, so different counts still give different tags.
  return mixed ^ (mixed >> 15);
}

}  // namespace

// path_ keeps the caller's pointer, not a copy, so the string must stay valid until Finish has
// renamed the file. result_ starts as kReplaced, which until then means that nothing has failed.
FileReplacement::FileReplacement(const char* path) : path_(path) {
  if (path == nullptr || path[0] == '\0') {
    NoteFailure(FailureKind::kNotFound, "the file name is empty");
    result_ = FileReplaceResult::kNotCreated;
    return;
  }
  const replacement::NameFacts facts = replacement::ExamineName(path);
  if (facts.kind == replacement::NameKind::kRefused) {
    NoteFailure(FailureKind::kAccessDenied, facts.refusal);
    result_ = FileReplaceResult::kNameRefused;
    return;
  }
  const std::size_t length = std::strlen(path);
  temporaryName_ = static_cast<char*>(std::malloc(length + kTemporarySuffixBytes));
  if (temporaryName_ == nullptr) {
    NoteFailure(FailureKind::kOther, "no memory for the temporary file's name");
    result_ = FileReplaceResult::kNotCreated;
    return;
  }
  std::memcpy(temporaryName_, path, length);
  for (int attempt = 0; attempt < kNameAttempts && file_ == kInvalidFile; ++attempt) {
    std::snprintf(temporaryName_ + length, kTemporarySuffixBytes, kTemporaryFormat,
                  static_cast<unsigned long>(NextTag()));
    bool taken = false;
    file_ = replacement::CreateExclusively(temporaryName_, facts, &taken);
    // Only a taken name is worth another tag; success or any other failure ends the loop.
    if (!taken) break;
  }
  if (file_ == kInvalidFile) {
    std::free(temporaryName_);
    temporaryName_ = nullptr;
    result_ = FileReplaceResult::kNotCreated;
  }
}

FileReplacement::~FileReplacement() {
  if (!finished_) Abandon();
}

bool FileReplacement::Write(const void* data, std::size_t count) {
  if (result_ != FileReplaceResult::kReplaced || finished_) return false;
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  // With 16000 bytes buffered, a piece of 500 would make 16500, over 16384: the 16000 are written
  // out first and the 500 start the new buffer.
  if (buffered_ + count <= kBufferBytes) {
    if (count > 0) std::memcpy(buffer_ + buffered_, bytes, count);
    buffered_ += count;
    return true;
  }
  // The buffered bytes must go out before the new piece, or the file's order would break.
  if (!WriteThrough(buffer_, buffered_)) return false;
  buffered_ = 0;
  if (count >= kBufferBytes) return WriteThrough(bytes, count);
  std::memcpy(buffer_, bytes, count);
  buffered_ = count;
  return true;
}

bool FileReplacement::WriteThrough(const unsigned char* next, std::size_t count) {
  while (count > 0) {
    const std::uint32_t chunk = count < kLargestWrite ? static_cast<std::uint32_t>(count) : kLargestWrite;
    std::uint32_t done = 0;
    // A write that moves nothing would never end the loop: it fails too.
    if (!WriteFileOnce(file_, next, chunk, &done) || done == 0 || done > chunk) {
      // Keeps the backend's own reason if it gave one.
      if (LastFailure().kind == FailureKind::kNone) NoteFailure(FailureKind::kOther, "a write fell short");
      result_ = FileReplaceResult::kWriteFailed;
      return false;
    }
    next += done;
    count -= done;
  }
  return true;
}

FileReplaceResult FileReplacement::Finish() {
  if (finished_) return result_;
  // A failing WriteThrough sets result_ itself, which the next check picks up.
  if (result_ == FileReplaceResult::kReplaced && WriteThrough(buffer_, buffered_)) buffered_ = 0;
  if (result_ != FileReplaceResult::kReplaced) {
    Abandon();
    return result_;
  }
  // Set before the last steps, so that the destructor does not abandon the file again and a second
  // Finish just returns the stored result.
  finished_ = true;
  const FileHandle file = file_;
  file_ = kInvalidFile;
  if (!replacement::FlushAndClose(file)) {
    result_ = FileReplaceResult::kWriteFailed;
  } else if (!replacement::RenameOver(temporaryName_, path_)) {
    // The rename is tried only after a successful flush and close, so the name never passes to a
    // file whose bytes may be incomplete.
    result_ = FileReplaceResult::kNotRenamed;
  }
  if (result_ != FileReplaceResult::kReplaced) replacement::RemoveQuietly(temporaryName_);
  std::free(temporaryName_);
  temporaryName_ = nullptr;
  return result_;
}

// Reached from Finish after an earlier failure, or from the destructor. An invalid file_ means
// there is no temporary file to remove; the name may then be null already, which free accepts.
void FileReplacement::Abandon() {
  finished_ = true;
  if (file_ != kInvalidFile) {
    replacement::CloseQuietly(file_);
    file_ = kInvalidFile;
    replacement::RemoveQuietly(temporaryName_);
  }
  std::free(temporaryName_);
  temporaryName_ = nullptr;
}

}  // namespace platform

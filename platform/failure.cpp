// The per-thread failure record of the platform layer (see failure.h).
#include "platform/failure.h"

#include <cstring>

namespace platform {
namespace {

thread_local Failure lastFailure = {FailureKind::kNone, {}};

}  // namespace

const Failure& LastFailure() { return lastFailure; }

void NoteFailure(FailureKind kind, const char* text) {
  lastFailure.kind = kind;
  lastFailure.text[0] = '\0';
  if (text != nullptr) CopyFailureText(text, lastFailure.text, kFailureTextBytes);
}

void ClearFailure() { NoteFailure(FailureKind::kNone, nullptr); }

int CopyFailureText(const char* text, char* out, int size) {
  if (out == nullptr || size <= 0) return 0;
  if (text == nullptr) text = "";
  std::size_t length = std::strlen(text);
  const std::size_t room = static_cast<std::size_t>(size) - 1;
  if (length > room) {
    length = room;
    // Back off to the start of the character that was cut (continuation
    // bytes are 10xxxxxx).
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
  }
  std::memcpy(out, text, length);
  out[length] = '\0';
  return static_cast<int>(length);
}

const char* LastFailureText() { return lastFailure.text[0] != '\0' ? lastFailure.text : "no reason given"; }

}  // namespace platform

// Why the last platform call of this thread failed, told once, at the
// edge: each backend turns the operating system's own error (errno, the
// Win32 last error, a refusal of the still-image stand-in) into a kind the
// libraries can act on and a short English text for people, so that no OS
// error code travels further up.
//
// Every call of platform.h clears the record before it runs; a call that
// fails fills it (a backend that says nothing leaves kind kNone, read as
// "no reason given"). The record belongs to the calling thread, so a
// library reads it right after the call that failed, on the same thread.
#pragma once

namespace platform {

enum class FailureKind {
  kNone,          // no failure recorded, or the backend gave no reason
  kNotFound,      // no such name, file, library or symbol
  kBusy,          // the name exists but another program holds it (share mode 0)
  kAccessDenied,  // the system refused the access
  kTimedOut,      // the transfer did not finish within its time limit
  kDisconnected,  // the other side went away (unplugged, closed)
  kOther,         // any other failure; the text says which
};

constexpr int kFailureTextBytes = 192;

struct Failure {
  FailureKind kind;
  char text[kFailureTextBytes];  // UTF-8, zero-terminated; empty for kNone
};

// The record of the calling thread.
const Failure& LastFailure();

// Used by the backends: set (text cut to fit) or clear the record.
void NoteFailure(FailureKind kind, const char* text);
void ClearFailure();

// The text of the record, or "no reason given" when it has none.
const char* LastFailureText();

// Copies the UTF-8 text into out, at most size bytes with the final zero,
// cut before a character that does not fit whole. Nothing is written when
// out is null or size is 0 or less. Returns the bytes copied (no zero).
int CopyFailureText(const char* text, char* out, int size);

}  // namespace platform

// A scripted stand-in for the unit and the operating system, for protocol
// tests and fuzzers on both targets.
//
// While a ScriptedUnit exists it is the platform backend (the one before it
// comes back when it is destroyed):
//   - device and pipe names open only when the test says so; every open
//     attempt is recorded in order, and a name that is open does not open
//     a second time (share mode 0);
//   - every write is recorded as a byte trace and accepted in full unless
//     a scripted write reply says otherwise;
//   - every read on a name is answered from that name's queue of replies
//     (bytes, short, zero-length, failing, late, never, part of an answer
//     and then nothing), then from its handler, else it fails; a reply
//     that comes later than the transfer's time limit times the transfer
//     out once the limit has passed on the virtual clock;
//   - closes are counted and can be made to fail (the handle stays open);
//   - libraries load from the system unless the test registered a fake
//     module of that name (with its symbols) or refused the name;
//   - pauses, and the waits for late replies, go to a VirtualClock: no
//     real waiting;
//   - file deletion and file writes go to the system; deletions are
//     recorded;
//   - every failure fills the platform's failure record as a system
//     would: a held name kBusy, a name that does not open kNotFound, a
//     failing read kOther (or the kind its reply names), a transfer out of
//     time kTimedOut, an unplugged unit kDisconnected.
// Everything that happens is also kept as one ordered list of events, so a
// test can check, say, that a pause came between a write and a read.
// All members may be called from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/failure.h"
#include "platform/lock.h"
#include "platform/platform.h"
#include "platform/testing/virtual_clock.h"

namespace platform {
namespace testing {

// When an answer comes: at once, after a delay, or never (the transfer
// waits out its time limit).
struct ReplyTiming {
  std::uint32_t delayMilliseconds = 0;
  bool never = false;
};

// One answer to a read. The bytes beyond the count asked for are dropped.
// A reply that never comes may still deliver its bytes (part of an answer,
// then nothing): the transfer times out all the same.
struct ReadReply {
  std::vector<std::uint8_t> bytes;
  bool callSucceeds = true;                   // the read call's own result
  FailureKind failure = FailureKind::kOther;  // the failure record's kind when it fails
  ReplyTiming timing{};

  static ReadReply Bytes(std::vector<std::uint8_t> bytes) { return {std::move(bytes), true}; }
  static ReadReply Empty() { return {{}, true}; }     // succeeds with 0 bytes
  static ReadReply Failure() { return {{}, false}; }  // fails, 0 bytes
  static ReadReply FailureAfter(std::vector<std::uint8_t> bytes) { return {std::move(bytes), false}; }
  static ReadReply Late(std::vector<std::uint8_t> bytes, std::uint32_t delayMilliseconds) {
    return {std::move(bytes), true, FailureKind::kOther, {delayMilliseconds, false}};
  }
  static ReadReply Never() { return {{}, true, FailureKind::kOther, {0, true}}; }
  static ReadReply TimedOut() { return Never(); }  // no answer: the read waits out its limit
  static ReadReply PartThenNothing(std::vector<std::uint8_t> bytes) {
    return {std::move(bytes), true, FailureKind::kOther, {0, true}};
  }
};

// Answers a read of count bytes (used when the name's queue is empty).
using ReadHandler = std::function<ReadReply(std::uint32_t count)>;

// One answer to a write.
struct WriteReply {
  bool acceptAll = true;
  std::uint32_t accepted = 0;  // when !acceptAll: bytes reported written (at most the count)
  bool callSucceeds = true;
  ReplyTiming timing{};

  static WriteReply All() { return {true, 0, true}; }
  static WriteReply Short(std::uint32_t accepted) { return {false, accepted, true}; }
  static WriteReply Failure() { return {false, 0, false}; }
  static WriteReply Late(std::uint32_t delayMilliseconds) {
    return {true, 0, true, {delayMilliseconds, false}};
  }
  static WriteReply Never() { return {true, 0, true, {0, true}}; }
};

enum class EventKind {
  kOpen,         // name; succeeded
  kRead,         // name; count asked; bytes delivered; succeeded (the call's result); limit
  kWrite,        // name; bytes offered; count = bytes reported written; succeeded; limit
  kClose,        // name; succeeded
  kPause,        // count = milliseconds
  kLoadLibrary,  // name; succeeded
  kFreeLibrary,  // name; succeeded
  kDeleteFile,   // name; succeeded
};

struct Event {
  EventKind kind;
  std::string name;
  std::uint32_t count = 0;
  std::vector<std::uint8_t> bytes;
  bool succeeded = true;
  std::uint32_t limit = 0;  // reads and writes: the transfer's time limit in milliseconds
  bool timedOut = false;    // reads and writes: the answer did not come within it
};

class ScriptedUnit {
 public:
  ScriptedUnit();
  ~ScriptedUnit();
  ScriptedUnit(const ScriptedUnit&) = delete;
  ScriptedUnit& operator=(const ScriptedUnit&) = delete;

  // The driver's names: "\\.\Usbscan" + character, + "\" + pipe digit.
  static std::string DeviceName(char deviceCharacter);
  static std::string PipeName(char deviceCharacter, char pipeDigit);

  // --- What opens -------------------------------------------------------
  void AcceptOpen(const std::string& name);
  // The device under this character and its pipes 1, 2 and 3 open.
  void AttachUnit(char deviceCharacter);
  // Unplugged: nothing opens and every transfer on a held handle fails.
  void SetUnplugged(bool unplugged);

  // --- Transfers ----------------------------------------------------------
  void QueueRead(const std::string& name, ReadReply reply);
  void SetReadHandler(const std::string& name, ReadHandler handler);
  void QueueWrite(const std::string& name, WriteReply reply);
  // The next `times` closes of this name fail and leave its handle open.
  void FailClose(const std::string& name, int times = 1);

  // --- Libraries ----------------------------------------------------------
  // A fake module: loads by this name (counted, one handle per name) and
  // answers FindLibrarySymbol from the table.
  void AddFakeLibrary(const std::string& name, std::map<std::string, void*> symbols);
  void RefuseLibrary(const std::string& name);
  void FailFreeLibrary(const std::string& name, int times = 1);

  // --- What happened ------------------------------------------------------
  std::vector<Event> Events() const;
  std::vector<std::string> OpenAttempts() const;
  std::vector<std::vector<std::uint8_t>> WritesTo(const std::string& name) const;
  std::vector<std::uint32_t> ReadCountsOn(const std::string& name) const;
  int ClosesOf(const std::string& name) const;  // successful closes
  int CloseAttempts() const;                    // every close call, any handle
  bool IsOpen(const std::string& name) const;
  int OpenHandleCount() const;
  int LoadsOf(const std::string& name) const;  // successful loads
  int FreesOf(const std::string& name) const;  // successful frees
  bool IsFakeLibraryLoaded(const std::string& name) const;
  std::uint64_t TotalPausedMilliseconds() const { return clock_.TotalPausedMilliseconds(); }
  // Pauses and waits for answers together: the time a call took.
  std::uint64_t ElapsedMilliseconds() const { return clock_.ElapsedMilliseconds(); }
  VirtualClock& Clock() { return clock_; }
  void ClearEvents();

  // The backend's entry points (public for the dispatch table only).
  FileHandle Open(const char* name);
  TransferResult Read(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                      std::uint32_t limit);
  TransferResult Write(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done,
                       std::uint32_t limit);
  bool Close(FileHandle file);
  LibraryHandle Load(const char* name);
  void* FindSymbol(LibraryHandle library, const char* symbol);
  bool Free(LibraryHandle library);
  void PauseFor(std::uint32_t milliseconds);
  bool RemoveFile(const char* path);

 private:
  struct FakeLibrary {
    std::string name;
    std::map<std::string, void*> symbols;
    int references = 0;
  };

  void Record(Event event);  // lock_ held
  // Waits for an answer on the virtual clock; false when it does not come
  // within the limit (the clock then moves on by the limit).
  bool WaitForAnswer(const ReplyTiming& timing, std::uint32_t limit);
  const std::string* NameOfHandle(FileHandle file) const;
  std::string NameOfLibrary(LibraryHandle library) const;

  mutable Lock lock_;
  VirtualClock clock_;
  std::map<std::string, bool> opens_;          // name -> opens
  std::map<FileHandle, std::string> handles_;  // open handles
  FileHandle nextHandle_ = 0x1000;
  bool unplugged_ = false;
  std::map<std::string, std::vector<ReadReply>> readQueues_;
  std::map<std::string, ReadHandler> readHandlers_;
  std::map<std::string, std::vector<WriteReply>> writeQueues_;
  std::map<std::string, int> failingCloses_;
  std::map<std::string, FakeLibrary> fakeLibraries_;
  std::map<std::string, bool> refusedLibraries_;
  std::map<std::string, int> failingFrees_;
  struct SystemLibrary {
    std::string name;
    int references = 0;
  };
  std::map<LibraryHandle, SystemLibrary> systemLibraries_;  // loaded through the system
  std::vector<Event> events_;
  int closeAttempts_ = 0;

  ScriptedUnit* outer_;
  const PlatformBackend* previous_;
};

}  // namespace testing
}  // namespace platform

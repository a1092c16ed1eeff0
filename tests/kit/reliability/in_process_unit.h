// The simulated unit in-process: a platform backend that serves the
// still-image driver's names from a unitsim::SimulatedUnit with a
// CardReader, in the test's own thread, with a virtual clock (the
// protocol's pauses cost nothing) and the kit's own Scalio and Carvell as
// the two image libraries. The reliability tests run the device library's
// exports against it exactly as against velmora-unitsim, only faster and
// deterministically.
//
// Every transfer is counted and reported to an optional hook before it
// runs, so a test can switch a fault on at an exact step of a call. An
// answer that the unit holds back (late, never, half of it) is waited for
// on the virtual clock up to the transfer's time limit, as the Linux
// stand-in waits for it on the socket: past the limit the transfer times
// out and the answer is lost.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

#include "cards/card_reader.h"
#include "platform/platform.h"
#include "platform/testing/virtual_clock.h"
#include "protocol/simulated_unit.h"

namespace reliability {

enum class TransferKind { kCommand, kStatusRead, kDataRead };

class InProcessUnit {
 public:
  // The unit answers under device character '0'. While it exists it is the
  // platform backend; the one before comes back when it is destroyed.
  InProcessUnit();
  ~InProcessUnit();
  InProcessUnit(const InProcessUnit&) = delete;
  InProcessUnit& operator=(const InProcessUnit&) = delete;

  unitsim::SimulatedUnit& Unit() { return unit_; }
  unitsim::CardReader& Reader() { return reader_; }

  // Called before each transfer with its kind, its number (counted from 1
  // since the last ResetSteps()) and the bytes offered or asked for.
  using TransferHook = std::function<void(TransferKind kind, int step, std::uint32_t count)>;
  void SetTransferHook(TransferHook hook) { hook_ = std::move(hook); }
  void ResetSteps() { steps_ = 0; }
  int Steps() const { return steps_; }
  int OpenSessions() const { return static_cast<int>(sessions_.size()); }
  std::uint64_t PausedMilliseconds() const { return clock_.TotalPausedMilliseconds(); }
  // Pauses and waits for answers: the time the calls took.
  std::uint64_t ElapsedMilliseconds() const { return clock_.ElapsedMilliseconds(); }

  // The backend's entry points (public for the dispatch table only).
  platform::FileHandle Open(const char* name);
  platform::TransferResult Read(platform::FileHandle file, void* buffer, std::uint32_t count,
                                std::uint32_t* done, std::uint32_t limit);
  platform::TransferResult Write(platform::FileHandle file, const void* data, std::uint32_t count,
                                 std::uint32_t* done, std::uint32_t limit);
  bool Close(platform::FileHandle file);
  void Pause(std::uint32_t milliseconds) { clock_.Pause(milliseconds); }

 private:
  struct Session {
    unitsim::SessionId id;
    std::uint8_t endpoint;
  };
  void Step(TransferKind kind, std::uint32_t count);
  // False when the answer does not come within the limit.
  bool Answered(const unitsim::AnswerTiming& timing, std::uint32_t limit);

  unitsim::CardReader reader_;
  unitsim::SimulatedUnit unit_{reader_};
  platform::testing::VirtualClock clock_;
  std::map<platform::FileHandle, Session> sessions_;
  platform::FileHandle nextHandle_ = 0x100;
  TransferHook hook_;
  int steps_ = 0;
  const platform::PlatformBackend* previous_;
};

}  // namespace reliability

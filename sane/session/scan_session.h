// An open unit: what a SANE handle stands for.
//
// Opening holds the unit as OpenUSBPort does: the image libraries bound,
// then the device and its three pipes opened with share mode 0, so that
// any other program (or a second open here) finds it busy. The device
// library keeps one port a process, so one unit is open at a time.
//
// A batch is the card of one picture query. sane_start fetches the whole
// card (one side or two) and makes the first frame; after a frame has been
// read to its end, sane_start makes the next side's frame, and after the
// last it answers SANE_STATUS_NO_DOCS and the batch is over. A frame's
// parameters are exact once sane_start has returned. sane_cancel ends the
// batch: the call under way (a wait for the unit, a read) returns
// SANE_STATUS_CANCELLED, and the next sane_start begins a new batch.
//
// Threads: every call but Cancel takes the session's lock; Cancel only
// raises a flag, so it may come from another thread or a signal handler.
// Frames lie in memory when sane_start returns, so a read never waits and
// both I/O modes read alike: the non-blocking mode is offered, and the
// select descriptor is readable exactly while a frame has bytes left.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include <sane/sane.h>

#include "options/card_options.h"
#include "platform/posix/ready_signal.h"
#include "scan/card_acquisition.h"
#include "scan/card_frame.h"

namespace velmora_sane {

class ScanSession final : private StatusSource {
 public:
  // Opens the unit under the device character; a failure gets the status
  // of the library's reason (MapOpenFailure, scan/status_mapping.h):
  // SANE_STATUS_DEVICE_BUSY when another program holds it,
  // SANE_STATUS_INVAL when no unit answers there, SANE_STATUS_IO_ERROR
  // when the image libraries cannot be bound or its pipes do not open.
  static SANE_Status Open(char deviceCharacter, std::unique_ptr<ScanSession>* session);
  ~ScanSession();  // ends the batch and closes the port
  ScanSession(const ScanSession&) = delete;
  ScanSession& operator=(const ScanSession&) = delete;

  char DeviceCharacter() const { return deviceCharacter_; }
  const SANE_Option_Descriptor* OptionDescriptor(SANE_Int index);
  SANE_Status ControlOption(SANE_Int index, SANE_Action action, void* value, SANE_Int* info);
  SANE_Status GetParameters(SANE_Parameters* parameters);
  SANE_Status Start();
  SANE_Status Read(SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
  void Cancel() { cancelRequested_.store(true); }
  SANE_Status SetIoMode(SANE_Bool nonBlocking);
  SANE_Status GetSelectFd(SANE_Int* descriptor);

 private:
  explicit ScanSession(char deviceCharacter) : deviceCharacter_(deviceCharacter) {}
  bool ReadStatus(DeviceStatus* status) override;
  SANE_Status BeginFrame(int side);
  // Ends the batch and gives the outcome's SANE status.
  SANE_Status EndBatchWith(const ScanOutcome& outcome);
  void EndBatch();
  bool InFrame() const { return frameSide_ >= 0; }

  static_assert(std::atomic<bool>::is_always_lock_free, "Cancel must be safe in a signal handler");

  std::mutex lock_;
  std::atomic<bool> cancelRequested_{false};
  const char deviceCharacter_;
  CardOptions options_;
  CardSettings batchSettings_;  // the options when the batch began, for all its sides
  CardPictures card_;
  DeviceStatus latestStatus_{};  // the unit's last status reply of the batch
  int frameSide_ = -1;           // the side whose frame is read; -1 outside a batch
  CardFrame frame_;
  std::uint64_t delivered_ = 0;  // bytes of frame_ read so far
  platform::posix::ReadySignal ready_;
};

}  // namespace velmora_sane

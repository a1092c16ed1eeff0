// The in-process unit's backend table and its name and session handling.
#include "in_process_unit.h"

#include <cstring>
#include <string>

#include "Carvell.h"
#include "Scalio.h"
#include "platform/failure.h"

namespace reliability {
namespace {

// The table's entries are plain functions that get no object, so they reach the unit through this
// pointer. It is set only while a unit exists and holds just one, so two units must not live at
// the same time.
InProcessUnit* installed = nullptr;

constexpr char kDevicePrefix[] = "\\\\.\\Usbscan0";  // the unit answers under '0'

// The two image libraries are the kit's own, linked into the test.
char scalioModule;
// Only the addresses of these two chars matter: they differ and are not null, so they serve as the
// library handles that LoadEntry gives out and FindEntry and FreeEntry compare.
char carvellModule;

platform::FileHandle OpenEntry(const char* name) { return installed->Open(name); }
platform::TransferResult ReadEntry(platform::FileHandle f, void* b, std::uint32_t c, std::uint32_t* d,
                                   std::uint32_t limit) {
  return installed->Read(f, b, c, d, limit);
}
platform::TransferResult WriteEntry(platform::FileHandle f, const void* b, std::uint32_t c, std::uint32_t* d,
                                    std::uint32_t limit) {
  return installed->Write(f, b, c, d, limit);
}
bool CloseEntry(platform::FileHandle f) { return installed->Close(f); }

platform::LibraryHandle LoadEntry(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "Scalio.dll") == 0) return &scalioModule;
  if (std::strcmp(name, "Carvell.dll") == 0) return &carvellModule;
  return nullptr;
}

// A symbol is found only in its own library: "Carvell" asked of the Scalio handle gives null. The
// whole name is compared, so "Carvell" and "CarvellEx" stay apart.
void* FindEntry(platform::LibraryHandle library, const char* symbol) {
  if (library == &scalioModule && std::strcmp(symbol, "ScalioFileMode") == 0) {
    return reinterpret_cast<void*>(&ScalioFileMode);
  }
  if (library == &carvellModule && std::strcmp(symbol, "Carvell") == 0)
    return reinterpret_cast<void*>(&Carvell);
  if (library == &carvellModule && std::strcmp(symbol, "CarvellEx") == 0) {
    return reinterpret_cast<void*>(&CarvellEx);
  }
  if (library == &carvellModule && std::strcmp(symbol, "CarvellGetLastError") == 0) {
    return reinterpret_cast<void*>(&CarvellGetLastError);
  }
  return nullptr;
}

// Nothing is unloaded and loads are not counted, so a handle can be freed repeatedly and still
// gives true; null gives false.
bool FreeEntry(platform::LibraryHandle library) {
  return library == &scalioModule || library == &carvellModule;
}
void PauseEntry(std::uint32_t milliseconds) { installed->Pause(milliseconds); }
// Files on disk are real even here: deleting and writing go to the system's backend, so
// WriteFileEntry needs one of its handles and not one from OpenEntry.
bool DeleteEntry(const char* path) { return platform::SystemBackend().deleteFile(path); }
bool WriteFileEntry(platform::FileHandle f, const void* b, std::uint32_t c, std::uint32_t* d) {
  return platform::SystemBackend().writeFile(f, b, c, d);
}

// The entries are matched by position, so their order must follow the fields of PlatformBackend.
const platform::PlatformBackend kBackend = {
    OpenEntry, ReadEntry, WriteEntry, CloseEntry,  LoadEntry,
    FindEntry, FreeEntry, PauseEntry, DeleteEntry, WriteFileEntry,
};

// The endpoint of a driver name: 0 for the device, else the pipe digit;
// false for a name of another device or no name at all.
bool EndpointOf(const char* name, std::uint8_t* endpoint) {
  if (name == nullptr) return false;
  // The literal's terminating zero is left out; comparing it too would refuse the names that go on
  // with a pipe.
  const std::size_t prefix = sizeof kDevicePrefix - 1;
  if (std::strncmp(name, kDevicePrefix, prefix) != 0) return false;
  const char* rest = name + prefix;
  if (rest[0] == '\0') {
    *endpoint = 0;
    return true;
  }
  // Exactly a backslash and one character may follow: "\3" gives the character '3', not the number
  // 3, while "1" or "\12" is refused. The tests stop at the first zero, so nothing behind the end
  // of the name is read.
  if (rest[0] != '\\' || rest[1] == '\0' || rest[2] != '\0') return false;
  *endpoint = static_cast<std::uint8_t>(rest[1]);
  return true;
}

}  // namespace

InProcessUnit::InProcessUnit() {
  // Set before the table goes in, so that a call through the table finds the unit; the destructor
  // undoes the two in reverse. A backend put on top, such as HarnessBackend, must be removed
  // before this unit is destroyed, since it forwards to this table.
  installed = this;
  previous_ = platform::SetPlatformBackend(&kBackend);
}

InProcessUnit::~InProcessUnit() {
  platform::SetPlatformBackend(previous_);
  installed = nullptr;
}

void InProcessUnit::Step(TransferKind kind, std::uint32_t count) {
  // Counted before the hook runs, so the first transfer after ResetSteps() is step 1.
  ++steps_;
  if (hook_) hook_(kind, steps_, count);
}

platform::FileHandle InProcessUnit::Open(const char* name) {
  std::uint8_t endpoint = 0;
  unitsim::SessionId session = unitsim::kNoSession;
  const unitsim::OpenOutcome outcome =
      EndpointOf(name, &endpoint) ? unit_.Open(endpoint, &session) : unitsim::OpenOutcome::kAbsent;
  // The reasons the system's backend gives: a held name is busy.
  if (outcome == unitsim::OpenOutcome::kBusy) {
    platform::NoteFailure(platform::FailureKind::kBusy, "the name is already open (share mode 0)");
    return platform::kInvalidFile;
  }
  // A name that EndpointOf refuses never reaches the unit and ends here as well, as kAbsent.
  if (outcome != unitsim::OpenOutcome::kAccepted) {
    platform::NoteFailure(platform::FailureKind::kNotFound, "no such device name");
    return platform::kInvalidFile;
  }
  const platform::FileHandle handle = nextHandle_;
  // Handles run 0x100, 0x104 and so on and are not given out again after Close, so an old handle
  // is not taken for a newer session.
  nextHandle_ += 4;
  sessions_[handle] = Session{session, endpoint};
  return handle;
}

bool InProcessUnit::Answered(const unitsim::AnswerTiming& timing, std::uint32_t limit) {
  // A delay equal to the limit is still in time: with a limit of 200, a delay of 200 waits 200 and
  // succeeds, one of 300 waits 200 and fails. Half an answer counts as none.
  if (timing.never || timing.halfThenNothing || timing.delayMilliseconds > limit) {
    clock_.Wait(limit);
    return false;
  }
  clock_.Wait(timing.delayMilliseconds);
  return true;
}

platform::TransferResult InProcessUnit::Read(platform::FileHandle file, void* buffer, std::uint32_t count,
                                             std::uint32_t* done, std::uint32_t limit) {
  *done = 0;
  auto found = sessions_.find(file);
  if (found == sessions_.end()) return platform::TransferResult::kFailed;
  // Only the pipes '2' and '3' count as steps; a read on the device name itself goes to the unit
  // uncounted. The step comes before the unit is asked, so a fault set in the hook can act on this
  // very read.
  if (found->second.endpoint == '2') Step(TransferKind::kStatusRead, count);
  if (found->second.endpoint == '3') Step(TransferKind::kDataRead, count);
  const unitsim::DataReply reply = unit_.In(found->second.id, count);
  // The unit has already given up its reply here, so a timeout loses it and leaves *done at 0.
  // Time is judged first: a reply both late and failed is a timeout.
  if (!Answered(reply.timing, limit)) return platform::TransferResult::kTimedOut;
  if (reply.failed) return platform::TransferResult::kFailed;
  // The caller's buffer holds count bytes, so a longer reply is cut; a shorter one is a success
  // with *done below count.
  const std::size_t delivered = reply.bytes.size() < count ? reply.bytes.size() : count;
  if (delivered > 0) std::memcpy(buffer, reply.bytes.data(), delivered);
  *done = static_cast<std::uint32_t>(delivered);
  return platform::TransferResult::kDone;
}

platform::TransferResult InProcessUnit::Write(platform::FileHandle file, const void* data,
                                              std::uint32_t count, std::uint32_t* done, std::uint32_t limit) {
  *done = 0;
  auto found = sessions_.find(file);
  if (found == sessions_.end()) return platform::TransferResult::kFailed;
  Step(TransferKind::kCommand, count);
  const unitsim::OutOutcome outcome =
      unit_.Out(found->second.id, static_cast<const std::uint8_t*>(data), count);
  // The unit has already taken the bytes, so a command may have had its effect although the caller
  // sees a timeout.
  if (!Answered(outcome.timing, limit)) return platform::TransferResult::kTimedOut;
  if (outcome.failed) return platform::TransferResult::kFailed;
  *done = outcome.accepted;
  return platform::TransferResult::kDone;
}

bool InProcessUnit::Close(platform::FileHandle file) {
  auto found = sessions_.find(file);
  if (found == sessions_.end()) return false;
  // The unit's session is closed first because its id is read from the entry that is erased next.
  unit_.Close(found->second.id);
  sessions_.erase(found);
  return true;
}

}  // namespace reliability

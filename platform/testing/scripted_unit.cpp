// The scripted unit: a backend table whose entries forward to the one
// installed ScriptedUnit, and the unit's bookkeeping. Each entry point does
// its work under the unit's lock; a read handler is called outside it, so
// a handler may look at the unit.
#include "platform/testing/scripted_unit.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace testing {
namespace {

ScriptedUnit* installedUnit = nullptr;

FileHandle OpenScripted(const char* name) { return installedUnit->Open(name); }
TransferResult ReadScripted(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                            std::uint32_t limit) {
  return installedUnit->Read(file, buffer, count, done, limit);
}
TransferResult WriteScripted(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done,
                             std::uint32_t limit) {
  return installedUnit->Write(file, data, count, done, limit);
}
bool CloseScripted(FileHandle file) { return installedUnit->Close(file); }
LibraryHandle LoadScripted(const char* name) { return installedUnit->Load(name); }
void* FindSymbolScripted(LibraryHandle library, const char* symbol) {
  return installedUnit->FindSymbol(library, symbol);
}
bool FreeScripted(LibraryHandle library) { return installedUnit->Free(library); }
void PauseScripted(std::uint32_t milliseconds) { installedUnit->PauseFor(milliseconds); }
bool DeleteScripted(const char* path) { return installedUnit->RemoveFile(path); }
bool WriteFileScripted(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  return SystemBackend().writeFile(file, data, count, done);
}

const PlatformBackend kScriptedBackend = {
    OpenScripted,       ReadScripted, WriteScripted, CloseScripted,  LoadScripted,
    FindSymbolScripted, FreeScripted, PauseScripted, DeleteScripted, WriteFileScripted,
};

TransferResult Ended(bool callSucceeds) {
  return callSucceeds ? TransferResult::kDone : TransferResult::kFailed;
}

TransferResult TimedOut(std::uint32_t limit) {
  const std::string text = "no answer within " + std::to_string(limit) + " ms";
  NoteFailure(FailureKind::kTimedOut, text.c_str());
  return TransferResult::kTimedOut;
}

constexpr char kDevicePrefix[] = "\\\\.\\Usbscan";

template <typename Value>
bool TakeFirst(std::map<std::string, std::vector<Value>>& queues, const std::string& name, Value* value) {
  auto queue = queues.find(name);
  if (queue == queues.end() || queue->second.empty()) return false;
  *value = std::move(queue->second.front());
  queue->second.erase(queue->second.begin());
  return true;
}

bool TakeOne(std::map<std::string, int>& counters, const std::string& name) {
  auto counter = counters.find(name);
  if (counter == counters.end() || counter->second <= 0) return false;
  --counter->second;
  return true;
}

}  // namespace

ScriptedUnit::ScriptedUnit() : outer_(installedUnit) {
  installedUnit = this;
  previous_ = SetPlatformBackend(&kScriptedBackend);
}

ScriptedUnit::~ScriptedUnit() {
  SetPlatformBackend(previous_);
  installedUnit = outer_;
  for (const auto& library : systemLibraries_) {
    for (int i = 0; i < library.second.references; ++i) SystemBackend().freeLibrary(library.first);
  }
}

std::string ScriptedUnit::DeviceName(char deviceCharacter) {
  return std::string(kDevicePrefix) + deviceCharacter;
}

std::string ScriptedUnit::PipeName(char deviceCharacter, char pipeDigit) {
  return DeviceName(deviceCharacter) + '\\' + pipeDigit;
}

void ScriptedUnit::AcceptOpen(const std::string& name) {
  LockGuard guard(lock_);
  opens_[name] = true;
}

void ScriptedUnit::AttachUnit(char deviceCharacter) {
  AcceptOpen(DeviceName(deviceCharacter));
  for (char pipe : {'1', '2', '3'}) AcceptOpen(PipeName(deviceCharacter, pipe));
}

void ScriptedUnit::SetUnplugged(bool unplugged) {
  LockGuard guard(lock_);
  unplugged_ = unplugged;
}

void ScriptedUnit::QueueRead(const std::string& name, ReadReply reply) {
  LockGuard guard(lock_);
  readQueues_[name].push_back(std::move(reply));
}

void ScriptedUnit::SetReadHandler(const std::string& name, ReadHandler handler) {
  LockGuard guard(lock_);
  readHandlers_[name] = std::move(handler);
}

void ScriptedUnit::QueueWrite(const std::string& name, WriteReply reply) {
  LockGuard guard(lock_);
  writeQueues_[name].push_back(reply);
}

void ScriptedUnit::FailClose(const std::string& name, int times) {
  LockGuard guard(lock_);
  failingCloses_[name] += times;
}

void ScriptedUnit::AddFakeLibrary(const std::string& name, std::map<std::string, void*> symbols) {
  LockGuard guard(lock_);
  FakeLibrary& library = fakeLibraries_[name];
  library.name = name;
  library.symbols = std::move(symbols);
}

void ScriptedUnit::RefuseLibrary(const std::string& name) {
  LockGuard guard(lock_);
  refusedLibraries_[name] = true;
}

void ScriptedUnit::FailFreeLibrary(const std::string& name, int times) {
  LockGuard guard(lock_);
  failingFrees_[name] += times;
}

std::vector<Event> ScriptedUnit::Events() const {
  LockGuard guard(lock_);
  return events_;
}

std::vector<std::string> ScriptedUnit::OpenAttempts() const {
  LockGuard guard(lock_);
  std::vector<std::string> names;
  for (const Event& event : events_) {
    if (event.kind == EventKind::kOpen) names.push_back(event.name);
  }
  return names;
}

std::vector<std::vector<std::uint8_t>> ScriptedUnit::WritesTo(const std::string& name) const {
  LockGuard guard(lock_);
  std::vector<std::vector<std::uint8_t>> writes;
  for (const Event& event : events_) {
    if (event.kind == EventKind::kWrite && event.name == name) writes.push_back(event.bytes);
  }
  return writes;
}

std::vector<std::uint32_t> ScriptedUnit::ReadCountsOn(const std::string& name) const {
  LockGuard guard(lock_);
  std::vector<std::uint32_t> counts;
  for (const Event& event : events_) {
    if (event.kind == EventKind::kRead && event.name == name) counts.push_back(event.count);
  }
  return counts;
}

int ScriptedUnit::ClosesOf(const std::string& name) const {
  LockGuard guard(lock_);
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& event) {
    return event.kind == EventKind::kClose && event.name == name && event.succeeded;
  }));
}

int ScriptedUnit::CloseAttempts() const {
  LockGuard guard(lock_);
  return closeAttempts_;
}

bool ScriptedUnit::IsOpen(const std::string& name) const {
  LockGuard guard(lock_);
  for (const auto& handle : handles_) {
    if (handle.second == name) return true;
  }
  return false;
}

int ScriptedUnit::OpenHandleCount() const {
  LockGuard guard(lock_);
  return static_cast<int>(handles_.size());
}

int ScriptedUnit::LoadsOf(const std::string& name) const {
  LockGuard guard(lock_);
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& event) {
    return event.kind == EventKind::kLoadLibrary && event.name == name && event.succeeded;
  }));
}

int ScriptedUnit::FreesOf(const std::string& name) const {
  LockGuard guard(lock_);
  return static_cast<int>(std::count_if(events_.begin(), events_.end(), [&](const Event& event) {
    return event.kind == EventKind::kFreeLibrary && event.name == name && event.succeeded;
  }));
}

bool ScriptedUnit::IsFakeLibraryLoaded(const std::string& name) const {
  LockGuard guard(lock_);
  auto library = fakeLibraries_.find(name);
  return library != fakeLibraries_.end() && library->second.references > 0;
}

void ScriptedUnit::ClearEvents() {
  LockGuard guard(lock_);
  events_.clear();
  closeAttempts_ = 0;
}

void ScriptedUnit::Record(Event event) { events_.push_back(std::move(event)); }

const std::string* ScriptedUnit::NameOfHandle(FileHandle file) const {
  auto handle = handles_.find(file);
  return handle == handles_.end() ? nullptr : &handle->second;
}

std::string ScriptedUnit::NameOfLibrary(LibraryHandle library) const {
  for (const auto& fake : fakeLibraries_) {
    if (&fake.second == library) return fake.first;
  }
  auto system = systemLibraries_.find(library);
  return system == systemLibraries_.end() ? std::string() : system->second.name;
}

FileHandle ScriptedUnit::Open(const char* name) {
  LockGuard guard(lock_);
  const std::string key = name ? name : "";
  auto rule = opens_.find(key);
  const bool opens = !unplugged_ && rule != opens_.end() && rule->second;
  bool alreadyOpen = false;
  for (const auto& handle : handles_) alreadyOpen = alreadyOpen || handle.second == key;
  const bool succeeded = opens && !alreadyOpen;
  Record({EventKind::kOpen, key, 0, {}, succeeded});
  if (!succeeded) {
    if (opens) {
      NoteFailure(FailureKind::kBusy, "the name is already open (share mode 0)");
    } else {
      NoteFailure(FailureKind::kNotFound, "no such name");
    }
    return kInvalidFile;
  }
  const FileHandle file = nextHandle_;
  nextHandle_ += 4;
  handles_[file] = key;
  return file;
}

bool ScriptedUnit::WaitForAnswer(const ReplyTiming& timing, std::uint32_t limit) {
  if (timing.never || timing.delayMilliseconds > limit) {
    clock_.Wait(limit);
    return false;
  }
  if (timing.delayMilliseconds > 0) clock_.Wait(timing.delayMilliseconds);
  return true;
}

TransferResult ScriptedUnit::Read(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                                  std::uint32_t limit) {
  if (done != nullptr) *done = 0;
  ReadReply reply = ReadReply::Failure();
  std::string name;
  ReadHandler handler;
  {
    LockGuard guard(lock_);
    const std::string* known = NameOfHandle(file);
    if (known == nullptr || unplugged_) {
      Record({EventKind::kRead, known ? *known : std::string(), count, {}, false, limit});
      NoteFailure(FailureKind::kDisconnected, "the device is no longer connected");
      return TransferResult::kFailed;
    }
    name = *known;
    if (!TakeFirst(readQueues_, name, &reply)) {
      auto found = readHandlers_.find(name);
      if (found != readHandlers_.end()) handler = found->second;
    }
  }
  if (handler) reply = handler(count);

  // Whatever part of the answer arrives lands in the buffer, even when the
  // transfer then times out.
  const std::size_t delivered = std::min<std::size_t>(reply.bytes.size(), count);
  reply.bytes.resize(delivered);
  if (delivered > 0) std::memcpy(buffer, reply.bytes.data(), delivered);
  const bool answered = WaitForAnswer(reply.timing, limit);
  if (done != nullptr) *done = answered ? static_cast<std::uint32_t>(delivered) : 0;

  LockGuard guard(lock_);
  Record({EventKind::kRead, name, count, std::move(reply.bytes), reply.callSucceeds, limit, !answered});
  if (!answered) return TimedOut(limit);
  if (!reply.callSucceeds) {
    NoteFailure(reply.failure, reply.failure == FailureKind::kTimedOut
                                   ? "the semaphore timeout period has expired"
                                   : "read failed");
  }
  return Ended(reply.callSucceeds);
}

TransferResult ScriptedUnit::Write(FileHandle file, const void* data, std::uint32_t count,
                                   std::uint32_t* done, std::uint32_t limit) {
  if (done != nullptr) *done = 0;
  const std::uint8_t* bytes = static_cast<const std::uint8_t*>(data);
  std::vector<std::uint8_t> offered;
  if (bytes != nullptr) offered.assign(bytes, bytes + count);
  WriteReply reply = WriteReply::All();
  std::string name;
  {
    LockGuard guard(lock_);
    const std::string* known = NameOfHandle(file);
    if (known == nullptr || unplugged_) {
      Record({EventKind::kWrite, known ? *known : std::string(), 0, std::move(offered), false, limit});
      NoteFailure(FailureKind::kDisconnected, "the device is no longer connected");
      return TransferResult::kFailed;
    }
    name = *known;
    TakeFirst(writeQueues_, name, &reply);
  }
  const bool answered = WaitForAnswer(reply.timing, limit);
  const std::uint32_t written = !answered ? 0 : reply.acceptAll ? count : std::min(reply.accepted, count);
  if (done != nullptr) *done = written;
  LockGuard guard(lock_);
  Record({EventKind::kWrite, name, written, std::move(offered), reply.callSucceeds, limit, !answered});
  if (!answered) return TimedOut(limit);
  if (!reply.callSucceeds) NoteFailure(FailureKind::kOther, "write failed");
  return Ended(reply.callSucceeds);
}

bool ScriptedUnit::Close(FileHandle file) {
  LockGuard guard(lock_);
  ++closeAttempts_;
  const std::string* known = NameOfHandle(file);
  if (known == nullptr) {
    Record({EventKind::kClose, std::string(), 0, {}, false});
    return false;
  }
  const std::string name = *known;
  if (TakeOne(failingCloses_, name)) {
    Record({EventKind::kClose, name, 0, {}, false});
    NoteFailure(FailureKind::kOther, "close failed");
    return false;
  }
  handles_.erase(file);
  Record({EventKind::kClose, name, 0, {}, true});
  return true;
}

LibraryHandle ScriptedUnit::Load(const char* name) {
  LockGuard guard(lock_);
  const std::string key = name ? name : "";
  LibraryHandle library = nullptr;
  auto fake = fakeLibraries_.find(key);
  if (refusedLibraries_.count(key) != 0) {
    library = nullptr;
  } else if (fake != fakeLibraries_.end()) {
    ++fake->second.references;
    library = &fake->second;
  } else if ((library = SystemBackend().loadLibrary(name)) != nullptr) {
    SystemLibrary& loaded = systemLibraries_[library];
    loaded.name = key;
    ++loaded.references;
  }
  Record({EventKind::kLoadLibrary, key, 0, {}, library != nullptr});
  if (library == nullptr && refusedLibraries_.count(key) != 0) {
    NoteFailure(FailureKind::kNotFound, "the specified module could not be found");
  }
  return library;
}

void* ScriptedUnit::FindSymbol(LibraryHandle library, const char* symbol) {
  LockGuard guard(lock_);
  if (library == nullptr || symbol == nullptr) return nullptr;
  for (auto& fake : fakeLibraries_) {
    if (&fake.second != library) continue;
    if (fake.second.references <= 0) return nullptr;  // freed: the handle is stale
    auto found = fake.second.symbols.find(symbol);
    if (found != fake.second.symbols.end()) return found->second;
    NoteFailure(FailureKind::kNotFound, "the specified procedure could not be found");
    return nullptr;
  }
  if (systemLibraries_.count(library) == 0) return nullptr;
  return SystemBackend().findSymbol(library, symbol);
}

bool ScriptedUnit::Free(LibraryHandle library) {
  LockGuard guard(lock_);
  const std::string name = NameOfLibrary(library);
  bool succeeded = false;
  if (!name.empty() && !TakeOne(failingFrees_, name)) {
    auto fake = fakeLibraries_.find(name);
    if (fake != fakeLibraries_.end() && &fake->second == library) {
      if (fake->second.references > 0) {
        --fake->second.references;
        succeeded = true;
      }
    } else if (SystemBackend().freeLibrary(library)) {
      if (--systemLibraries_[library].references == 0) systemLibraries_.erase(library);
      succeeded = true;
    }
  }
  Record({EventKind::kFreeLibrary, name, 0, {}, succeeded});
  if (!succeeded) NoteFailure(FailureKind::kOther, "free failed");
  return succeeded;
}

void ScriptedUnit::PauseFor(std::uint32_t milliseconds) {
  clock_.Pause(milliseconds);
  LockGuard guard(lock_);
  Record({EventKind::kPause, std::string(), milliseconds, {}, true});
}

bool ScriptedUnit::RemoveFile(const char* path) {
  const bool succeeded = SystemBackend().deleteFile(path);
  LockGuard guard(lock_);
  Record({EventKind::kDeleteFile, path ? path : "", 0, {}, succeeded});
  return succeeded;
}

}  // namespace testing
}  // namespace platform

// The test doubles of demo_fakes.h.
#include "demo_fakes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "control_ids.h"

namespace demo_test {
namespace {

// The device functions are plain functions without a context argument, so they find their script
// through this pointer. The FakeDevice constructor sets it and the destructor clears it, so a
// FakeDevice must be alive whenever one of them runs, and only the latest one constructed is
// answered from.
FakeDevice* installedDevice = nullptr;
int libraryToken;  // its address stands for the loaded library

void Record(const std::string& call) {
  installedDevice->calls.emplace_back(call, installedDevice->clock ? *installedDevice->clock : 0);
}

int VELMORA_CALL FakeOpenUSBPort() {
  Record("OpenUSBPort");
  return installedDevice->openResult;
}

int VELMORA_CALL FakeCloseUSBPort() {
  Record("CloseUSBPort");
  return 1;
}

int VELMORA_CALL FakeQueryStatus(DeviceStatus* status) {
  Record("QueryStatus");
  FakeDevice& device = *installedDevice;
  bool answers = !device.steadyFails;
  DeviceStatus reply = device.steady;
  // Scripted replies come first, and a failing one is used up too: with replies (true, A), (false,
  // B) and steady C, successive calls give A, a failure, then C.
  if (!device.statusReplies.empty()) {
    answers = device.statusReplies.front().first;
    reply = device.statusReplies.front().second;
    device.statusReplies.pop_front();
  }
  // A failed query leaves the caller's status untouched.
  if (!answers) return 0;
  *status = reply;
  return 1;
}

int VELMORA_CALL FakeReadPictureDataToBmp(const char* fileName, int* pictureMode, int threshold) {
  // The mode is recorded as the caller passed it, before the reply overwrites it: "1.bmp", 80 and
  // mode 2 give "ReadPictureDataToBmp 1.bmp 80 mode2".
  Record("ReadPictureDataToBmp " + std::string(fileName) + " " + std::to_string(threshold) + " mode" +
         std::to_string(*pictureMode));
  // The hook runs before readResult is looked at, so it can still decide how this very call ends.
  if (installedDevice->duringRead) installedDevice->duringRead();
  if (!installedDevice->readResult) return 0;
  *pictureMode = installedDevice->readPictureMode;
  return 1;
}

int VELMORA_CALL FakeVelmoraGetLastError(char* text, int size) {
  if (text != nullptr && size > 0) {
    const std::string& reason = installedDevice->lastErrorText;
    // One byte is kept for the terminator: size 4 turns "paper" into "pap". The check for size > 0
    // keeps the subtraction from wrapping round.
    const std::size_t length = std::min(reason.size(), static_cast<std::size_t>(size) - 1);
    reason.copy(text, length);
    text[length] = '\0';
  }
  return installedDevice->lastErrorCode;
}

void* FakeLoad(const char* fileName) {
  Record(std::string("load ") + fileName);
  return installedDevice->libraryMissing ? nullptr : &libraryToken;
}

void* FakeFindSymbol(void* library, const char* name) {
  if (library != &libraryToken) std::abort();
  FakeDevice& device = *installedDevice;
  device.lookups.push_back(name);
  if (device.missingSymbol == name) return nullptr;
  const std::string symbol(name);
  if (symbol == "OpenUSBPort") return reinterpret_cast<void*>(&FakeOpenUSBPort);
  if (symbol == "CloseUSBPort") return reinterpret_cast<void*>(&FakeCloseUSBPort);
  if (symbol == "QueryStatus") return reinterpret_cast<void*>(&FakeQueryStatus);
  if (symbol == "ReadPictureDataToBmp") return reinterpret_cast<void*>(&FakeReadPictureDataToBmp);
  if (symbol == "VelmoraGetLastError" && device.lastErrorExport) {
    return reinterpret_cast<void*>(&FakeVelmoraGetLastError);
  }
  return nullptr;
}

void FakeRelease(void* library) {
  if (library != &libraryToken) std::abort();
  Record("release");
}

}  // namespace

FakeView::FakeView() {
  for (int id : {demo::kOkButton, demo::kExitButton, demo::kOpenPortButton, demo::kClosePortButton,
                 demo::kReadPictureButton, demo::kPictureList, demo::kOpenPictureButton, demo::kStatusPane,
                 demo::kLogPane}) {
    enabled[id] = true;
  }
}

// at() throws for an id that the constructor did not enter, so a wrong control id shows up instead
// of adding an entry.
void FakeView::EnableControl(int id, bool isEnabled) { enabled.at(id) = isEnabled; }

void FakeView::SetPaneText(int id, const std::string& text) {
  panes[id] = text;
  ++paneWrites;
}

// Counts separators plus one, so an empty pane has 1 line and "a\r\nb\r\n" has 3.
int FakeView::CountPaneLines(int id) {
  const std::string& text = panes[id];
  int lines = 1;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++lines;
  return lines;
}

void FakeView::AddListEntry(const std::string& entry) { list.push_back(entry); }
int FakeView::CountListEntries() { return static_cast<int>(list.size()); }
void FakeView::SelectListEntry(int index) {
  if (index < 0 || index >= static_cast<int>(list.size())) std::abort();
  selected = index;
}
std::string FakeView::SelectedListText() { return selected < 0 ? std::string() : list[selected]; }

void FakeView::ShowMessageBox(const std::string& text, const std::string& caption) {
  messageBoxes.emplace_back(text, caption);
}

bool FakeView::OpenWithShell(const std::string& file, demo::ShellOpen how) {
  shellOpens.emplace_back(file, how);
  return shellOpensFiles;
}

void FakeView::WakeDialogThread() { ++wakeUps; }

std::vector<std::string> FakeView::LogMessages() const {
  std::vector<std::string> messages;
  auto pane = panes.find(demo::kLogPane);
  if (pane == panes.end()) return messages;
  const std::string& text = pane->second;
  size_t start = 0;
  // Only text closed by a line break counts as a message: "a\r\nb" yields just "a".
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", start)) {
    messages.push_back(text.substr(start, at - start));
    start = at + 2;
  }
  return messages;
}

std::string FakeView::CommandStates() const {
  std::string states;
  for (int id : {demo::kOpenPortButton, demo::kClosePortButton, demo::kReadPictureButton, demo::kPictureList,
                 demo::kOpenPictureButton}) {
    states += enabled.at(id) ? 'E' : '-';
  }
  return states;
}

FakeDevice::FakeDevice() { installedDevice = this; }
FakeDevice::~FakeDevice() { installedDevice = nullptr; }

int FakeDevice::Count(const std::string& call) const {
  int count = 0;
  // The whole text must match, so a read is counted only with its file name, threshold and mode.
  for (const auto& entry : calls) count += entry.first == call;
  return count;
}

devicebinding::DeviceFunctions FakeDevice::Functions() const {
  return devicebinding::DeviceFunctions{FakeOpenUSBPort, FakeCloseUSBPort, FakeQueryStatus,
                                        FakeReadPictureDataToBmp,
                                        lastErrorExport ? FakeVelmoraGetLastError : nullptr};
}

devicebinding::LibraryLoader FakeDevice::Loader() const {
  return devicebinding::LibraryLoader{FakeLoad, FakeFindSymbol, FakeRelease};
}

bool VirtualRuntime::StartWorker(demo::WorkerProcedure procedure, void* argument) {
  workers_.push_back(Worker{procedure, argument, false});
  return true;
}

bool VirtualRuntime::Pause(std::uint32_t milliseconds) {
  if (ended) return false;
  // The count runs over all workers and is never reset; it turns an endless polling loop into an
  // abort.
  if (++pauses_ > 100000) {
    std::fprintf(stderr, "a worker never ends\n");
    std::abort();
  }
  now += milliseconds;
  // The clock has already moved, so the hook sees the new time. It may also set ended, which is
  // why the flag is read again for the return value.
  if (onPause) onPause();
  return !ended;
}

void VirtualRuntime::EndWorkers() {
  // Set before the remaining workers run, so that their first Pause returns false.
  ended = true;
  // The size is read anew each round, which includes workers started by the ones run here.
  for (size_t i = 0; i < workers_.size(); ++i) {
    if (!workers_[i].ran) RunWorker(i);
  }
}

void VirtualRuntime::RunWorker(size_t index) {
  Worker& worker = workers_.at(index);
  if (worker.ran) std::abort();
  // Marked before the call, so EndWorkers called from inside the procedure does not run it again.
  // The reference is not used after the call, since starting another worker may move the vector's
  // elements.
  worker.ran = true;
  worker.procedure(worker.argument);
}

}  // namespace demo_test

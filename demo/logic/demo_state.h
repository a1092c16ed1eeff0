// The demo program's process-wide state, in one record.
//
// Threads: the dialog's thread runs every command and alone touches the
// view, the message log and currentStatus. The monitor, closing and read
// threads call the device library and hand what the dialog must show to
// the dialog's thread as WorkerEvents, through a queue under eventLock;
// they never wait for the dialog's thread, so no lock is ever held across
// a wait for it, the dialog answers while a read waits for the unit, and
// it can wait for them when it closes.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <string>

#include "VelmoraDll.h"
#include "device_library_binding.h"
#include "platform/lock.h"

namespace demo {

class DialogView;
class WorkerRuntime;

// What a worker thread hands to the dialog's thread.
enum class WorkerEventKind {
  kStatusRead,      // the monitor read `status`
  kMonitorGaveUp,   // two queries in a row failed; the monitor closes the port
  kClosingStarted,  // a closing thread began its pause
  kPortClosed,      // a closing thread closed the port
  kReadFinished,    // the read thread's ReadPictureDataToBmp returned
};

struct WorkerEvent {
  WorkerEventKind kind;
  DeviceStatus status;  // kStatusRead only
  // kReadFinished: the read's result and picture mode; kReadFinished and
  // kMonitorGaveUp: the library's VelmoraError for the failure (-1 when
  // the library does not tell).
  int result = 0;
  int pictureMode = 0;
  int errorCode = -1;
};

struct DemoState {
  // The device library and its bound entry points.
  void* deviceLibrary = nullptr;
  devicebinding::DeviceFunctions device{};

  // Last status the monitor read, as shown in the status pane.
  DeviceStatus currentStatus{};
  // 1 tells the monitor thread to end.
  std::atomic<std::uint8_t> monitorStop{1};
  // The message log, newest message first, each followed by "\r\n".
  std::string logText;
  // Number of the next picture file.
  int pictureCounter = 1;
  // A read runs on its own thread from the click until kReadFinished;
  // readFileName is its file name, written before the thread starts.
  bool reading = false;
  char readFileName[32] = {};

  // The dialog (the log's owner) and the worker threads' runtime, set when
  // the dialog opens.
  DialogView* dialog = nullptr;
  WorkerRuntime* runtime = nullptr;

  // True from a successful open until the port is closed by a closing
  // thread or by the monitor, so closing the dialog knows whether it must
  // close the port itself.
  std::atomic<bool> portOpen{false};

  // Events from the worker threads that the dialog's thread has not yet
  // handled.
  platform::Lock eventLock;
  std::deque<WorkerEvent> pendingEvents;
};

}  // namespace demo

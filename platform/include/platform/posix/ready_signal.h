// A descriptor that select() and poll() see as readable while a signal is
// raised and as not readable while it is lowered: what a caller that
// waits on descriptors is handed (a scanning frontend's select
// descriptor, readable while image data waits). The holder raises and
// lowers it; the waiter only waits on it and never reads or writes it.
// Posix only.
#pragma once

namespace platform {
namespace posix {

class ReadySignal {
 public:
  ReadySignal() = default;
  ~ReadySignal() { Close(); }
  ReadySignal(const ReadySignal&) = delete;
  ReadySignal& operator=(const ReadySignal&) = delete;

  // Makes the descriptor (lowered); false when none can be made.
  bool Open();
  void Close();
  // The descriptor to wait on; -1 while not open.
  int Descriptor() const { return readFd_; }
  // Both idempotent; no effect while not open.
  void Raise();
  void Lower();

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  bool raised_ = false;
};

}  // namespace posix
}  // namespace platform

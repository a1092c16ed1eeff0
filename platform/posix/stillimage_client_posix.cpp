// The Linux stand-in for the still-image driver, client side: opening a
// device or pipe name connects to the unit's socket in the runtime folder,
// and each read or write is one framed transfer that the unit answers
// (protocol in platform/stillimage_wire.h). Each transfer must be over by
// its time limit: every wait on the socket is a poll bounded by what is
// left of it, so a unit that stops answering, answers late or stops half
// way through an answer costs the limit and no more. Names that are not
// the driver's do not open here. The handle is the connection's
// descriptor. A probe (stillimage_probe.h) asks as an open does and
// closes at once. Every failure says why in the platform's failure record
// (failure.h).
#include "posix/stillimage_client.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/failure.h"
#include "platform/posix/runtime_folder.h"
#include "platform/posix/stillimage_probe.h"
#include "platform/stillimage_wire.h"

namespace platform {
namespace posix {
namespace {

namespace wire = platform::stillimage;

constexpr std::uint32_t kMillisecondsPerSecond = 1000;
constexpr long kNanosecondsPerMillisecond = 1000000L;
constexpr long kNanosecondsPerSecond = 1000000000L;
// Opening a name is the stand-in's own exchange, not a transfer of the
// unit's: a unit that accepts the connection but never answers it fails
// the open after this long.
constexpr std::uint32_t kOpenReplyLimitMilliseconds = 5000;

bool Fail(FailureKind kind, const std::string& text) {
  NoteFailure(kind, text.c_str());
  return false;
}

// A socket call failed: errno in words.
bool FailFromErrno(const char* what) {
  const int error = errno;
  const FailureKind kind =
      error == EPIPE || error == ECONNRESET ? FailureKind::kDisconnected : FailureKind::kOther;
  return Fail(kind, std::string(what) + ": " + std::strerror(error));
}

// When a transfer must have ended, on the monotonic clock, and how long
// it was given (for the failure's text).
struct Deadline {
  timespec at;
  std::uint32_t limitMilliseconds;
};

Deadline DeadlineAfter(std::uint32_t milliseconds) {
  Deadline deadline;
  deadline.limitMilliseconds = milliseconds;
  clock_gettime(CLOCK_MONOTONIC, &deadline.at);
  deadline.at.tv_sec += static_cast<time_t>(milliseconds / kMillisecondsPerSecond);
  deadline.at.tv_nsec +=
      static_cast<long>(milliseconds % kMillisecondsPerSecond) * kNanosecondsPerMillisecond;
  if (deadline.at.tv_nsec >= kNanosecondsPerSecond) {
    deadline.at.tv_sec += 1;
    deadline.at.tv_nsec -= kNanosecondsPerSecond;
  }
  return deadline;
}

// Milliseconds left, rounded up; 0 once the deadline has passed.
int MillisecondsLeft(const Deadline& deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const long long left =
      (static_cast<long long>(deadline.at.tv_sec) - now.tv_sec) * 1000LL +
      (deadline.at.tv_nsec - now.tv_nsec + kNanosecondsPerMillisecond - 1) / kNanosecondsPerMillisecond;
  if (left <= 0) return 0;
  return left > INT_MAX ? INT_MAX : static_cast<int>(left);
}

enum class Moved { kAll, kBroken, kTimedOut };

Moved TimedOut(const Deadline& deadline) {
  char text[96];
  std::snprintf(text, sizeof text, "the unit did not answer within %u ms",
                static_cast<unsigned>(deadline.limitMilliseconds));
  NoteFailure(FailureKind::kTimedOut, text);
  return Moved::kTimedOut;
}

// Waits until the socket is ready for events or the deadline passes.
Moved WaitUntilReady(int fd, short events, const Deadline& deadline) {
  for (;;) {
    pollfd polled{fd, events, 0};
    const int ready = poll(&polled, 1, MillisecondsLeft(deadline));
    if (ready > 0) return Moved::kAll;
    if (ready == 0) return TimedOut(deadline);
    if (errno != EINTR) {
      FailFromErrno("waiting for the unit");
      return Moved::kBroken;
    }
  }
}

Moved SendAll(int fd, const void* data, std::size_t bytes, const Deadline& deadline) {
  const char* next = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = send(fd, next, bytes, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Moved ready = WaitUntilReady(fd, POLLOUT, deadline);
      if (ready != Moved::kAll) return ready;
      continue;
    }
    if (sent < 0) {
      FailFromErrno("sending to the unit");
      return Moved::kBroken;
    }
    if (sent == 0) {
      Fail(FailureKind::kDisconnected, "the unit closed the connection");
      return Moved::kBroken;
    }
    next += sent;
    bytes -= static_cast<std::size_t>(sent);
  }
  return Moved::kAll;
}

Moved ReceiveAll(int fd, void* buffer, std::size_t bytes, const Deadline& deadline) {
  char* next = static_cast<char*>(buffer);
  while (bytes > 0) {
    const ssize_t got = recv(fd, next, bytes, MSG_DONTWAIT);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      const Moved ready = WaitUntilReady(fd, POLLIN, deadline);
      if (ready != Moved::kAll) return ready;
      continue;
    }
    if (got < 0) {
      FailFromErrno("receiving from the unit");
      return Moved::kBroken;
    }
    if (got == 0) {
      Fail(FailureKind::kDisconnected, "the unit closed the connection (unplugged?)");
      return Moved::kBroken;
    }
    next += got;
    bytes -= static_cast<std::size_t>(got);
  }
  return Moved::kAll;
}

Moved SendFrame(int fd, wire::FrameType type, const void* payload, std::uint32_t payloadBytes,
                const Deadline& deadline) {
  std::uint8_t header[wire::kFrameHeaderBytes];
  wire::EncodeFrameHeader({type, 0, payloadBytes}, header);
  const Moved sent = SendAll(fd, header, sizeof header, deadline);
  return sent == Moved::kAll ? SendAll(fd, payload, payloadBytes, deadline) : sent;
}

Moved ReceiveHeader(int fd, wire::FrameType expected, wire::FrameHeader* header, const Deadline& deadline) {
  std::uint8_t bytes[wire::kFrameHeaderBytes];
  const Moved got = ReceiveAll(fd, bytes, sizeof bytes, deadline);
  if (got != Moved::kAll) return got;
  if (wire::DecodeFrameHeader(bytes, header) && header->type == expected) return Moved::kAll;
  Fail(FailureKind::kOther, "the unit answered out of step");
  return Moved::kBroken;
}

// A connection whose frames went out of step, or whose answer is overdue
// and may still come, can never be trusted again: shut it down so every
// later transfer on it fails, while the descriptor stays valid for the
// close.
TransferResult Break(int fd, Moved how) {
  if (LastFailure().kind == FailureKind::kNone) {
    NoteFailure(FailureKind::kDisconnected, "the connection to the unit broke");
  }
  shutdown(fd, SHUT_RDWR);
  return how == Moved::kTimedOut ? TransferResult::kTimedOut : TransferResult::kFailed;
}

TransferResult Refused(const char* text) {
  NoteFailure(FailureKind::kOther, text);
  return TransferResult::kFailed;
}

int ConnectToUnit(char deviceCharacter) {
  std::string folder;
  if (!PrepareRuntimeFolder(&folder)) {
    Fail(FailureKind::kAccessDenied,
         "the still-image stand-in's runtime folder is unusable (not a private folder of this user)");
    return -1;
  }
  const std::string path = UnitSocketPath(folder, deviceCharacter);
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    Fail(FailureKind::kOther, "the unit's socket path is too long: " + path);
    return -1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    FailFromErrno("making a socket");
    return -1;
  }
  int result;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const int error = errno;
    close(fd);
    if (error == ENOENT || error == ECONNREFUSED) {
      Fail(FailureKind::kNotFound, "no unit listens at " + path);
    } else {
      errno = error;
      FailFromErrno(("connecting to " + path).c_str());
    }
    return -1;
  }
  return fd;
}

// The unit's answer to OPEN, as a failure; false in every case.
bool FailOpen(std::uint8_t result) {
  if (result == wire::kOpenBusy) {
    return Fail(FailureKind::kBusy, "the name is already open in another program (share mode 0)");
  }
  if (result == wire::kOpenAbsent)
    return Fail(FailureKind::kNotFound, "the unit has no such name or is unplugged");
  return Fail(FailureKind::kOther, "the unit refused the open");
}

// Connects and sends OPEN for the name; the unit's result, or kOpenAbsent
// when nothing answers as it should (in time). *fd holds the connection
// only when the open was accepted. A refusal leaves its reason in the
// failure record.
std::uint8_t RequestOpen(const char* name, int* fd) {
  *fd = -1;
  wire::DriverName parsed;
  if (!wire::ParseDriverName(name, &parsed)) {
    Fail(FailureKind::kNotFound, "not a name of the still-image driver");
    return wire::kOpenAbsent;
  }
  const int connection = ConnectToUnit(parsed.deviceCharacter);
  if (connection < 0) return wire::kOpenAbsent;

  const std::uint8_t request[wire::kOpenPayloadBytes] = {wire::kProtocolVersion, parsed.endpoint};
  const Deadline deadline = DeadlineAfter(kOpenReplyLimitMilliseconds);
  wire::FrameHeader reply;
  if (SendFrame(connection, wire::FrameType::kOpen, request, sizeof request, deadline) != Moved::kAll ||
      ReceiveHeader(connection, wire::FrameType::kOpenReply, &reply, deadline) != Moved::kAll ||
      reply.payloadBytes != 0) {
    if (LastFailure().kind == FailureKind::kNone) Fail(FailureKind::kOther, "the unit answered out of step");
    close(connection);
    return wire::kOpenAbsent;
  }
  if (reply.result != wire::kOpenAccepted) {
    FailOpen(reply.result);
    close(connection);
    return reply.result;
  }
  *fd = connection;
  return wire::kOpenAccepted;
}

}  // namespace

FileHandle OpenStillImageName(const char* name) {
  int fd;
  return RequestOpen(name, &fd) == wire::kOpenAccepted ? fd : kInvalidFile;
}

StillImageNameState ProbeStillImageName(const char* name) {
  int fd;
  const std::uint8_t result = RequestOpen(name, &fd);
  if (result == wire::kOpenAccepted) {
    close(fd);
    return StillImageNameState::kFree;
  }
  return result == wire::kOpenBusy ? StillImageNameState::kHeld : StillImageNameState::kAbsent;
}

TransferResult ReadStillImageName(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done,
                                  std::uint32_t limitMilliseconds) {
  if (done != nullptr) *done = 0;
  if (file < 0 || (buffer == nullptr && count > 0)) return Refused("bad read arguments");
  const int fd = static_cast<int>(file);
  const Deadline deadline = DeadlineAfter(limitMilliseconds);

  std::uint8_t request[wire::kCountPayloadBytes];
  wire::PutU32(request, count);
  wire::FrameHeader reply;
  Moved moved = SendFrame(fd, wire::FrameType::kIn, request, sizeof request, deadline);
  if (moved == Moved::kAll) moved = ReceiveHeader(fd, wire::FrameType::kInReply, &reply, deadline);
  if (moved != Moved::kAll) return Break(fd, moved);
  if (reply.payloadBytes > count) return Break(fd, Moved::kBroken);
  if (reply.result != wire::kTransferDone) {
    return reply.payloadBytes == 0 ? Refused("the unit refused the read") : Break(fd, Moved::kBroken);
  }
  moved = ReceiveAll(fd, buffer, reply.payloadBytes, deadline);
  if (moved != Moved::kAll) return Break(fd, moved);
  if (done != nullptr) *done = reply.payloadBytes;
  return TransferResult::kDone;
}

TransferResult WriteStillImageName(FileHandle file, const void* data, std::uint32_t count,
                                   std::uint32_t* done, std::uint32_t limitMilliseconds) {
  if (done != nullptr) *done = 0;
  if (file < 0 || (data == nullptr && count > 0) || count > wire::kMaxOutBytes) {
    return Refused("bad write arguments");
  }
  const int fd = static_cast<int>(file);
  const Deadline deadline = DeadlineAfter(limitMilliseconds);

  wire::FrameHeader reply;
  std::uint8_t accepted[wire::kCountPayloadBytes];
  Moved moved = SendFrame(fd, wire::FrameType::kOut, data, count, deadline);
  if (moved == Moved::kAll) moved = ReceiveHeader(fd, wire::FrameType::kOutReply, &reply, deadline);
  if (moved != Moved::kAll) return Break(fd, moved);
  if (reply.result != wire::kTransferDone) {
    return reply.payloadBytes == 0 ? Refused("the unit refused the write") : Break(fd, Moved::kBroken);
  }
  if (reply.payloadBytes != sizeof accepted) return Break(fd, Moved::kBroken);
  moved = ReceiveAll(fd, accepted, sizeof accepted, deadline);
  if (moved != Moved::kAll) return Break(fd, moved);
  const std::uint32_t acceptedBytes = wire::GetU32(accepted);
  if (acceptedBytes > count) return Break(fd, Moved::kBroken);
  if (done != nullptr) *done = acceptedBytes;
  return TransferResult::kDone;
}

bool CloseStillImageName(FileHandle file) {
  if (file < 0) return Fail(FailureKind::kOther, "not an open handle");
  // Linux releases the descriptor even when close reports an error, so only
  // a descriptor that was never open counts as a failed close; retrying any
  // other failure could close a descriptor that has been reused since.
  if (close(static_cast<int>(file)) == 0 || errno != EBADF) return true;
  return FailFromErrno("closing");
}

}  // namespace posix
}  // namespace platform

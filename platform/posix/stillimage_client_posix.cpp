// The Linux stand-in for the still-image driver, client side: opening a
// device or pipe name connects to the unit's socket in the runtime folder,
// and each read or write is one framed transfer that the unit answers at
// once (protocol in platform/stillimage_wire.h). Names that are not the
// driver's do not open here. The handle is the connection's descriptor.
// A probe (stillimage_probe.h) asks as an open does and closes at once.
// Every failure says why in the platform's failure record (failure.h).
#include "posix/stillimage_client.h"

#include <cerrno>
#include <cstring>
#include <string>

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

bool Fail(FailureKind kind, const std::string& text) {
  NoteFailure(kind, text.c_str());
  return false;
}

// A socket call failed: errno in words; a timed-out wait is kTimedOut.
bool FailFromErrno(const char* what) {
  const int error = errno;
  const FailureKind kind = error == EAGAIN || error == EWOULDBLOCK ? FailureKind::kTimedOut
                           : error == EPIPE || error == ECONNRESET ? FailureKind::kDisconnected
                                                                   : FailureKind::kOther;
  return Fail(kind, std::string(what) + ": " + std::strerror(error));
}

bool SendAll(int fd, const void* data, std::size_t bytes) {
  const char* next = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = send(fd, next, bytes, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0) return FailFromErrno("sending to the unit");
    if (sent == 0) return Fail(FailureKind::kDisconnected, "the unit closed the connection");
    next += sent;
    bytes -= static_cast<std::size_t>(sent);
  }
  return true;
}

bool ReceiveAll(int fd, void* buffer, std::size_t bytes) {
  char* next = static_cast<char*>(buffer);
  while (bytes > 0) {
    const ssize_t got = recv(fd, next, bytes, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return FailFromErrno("receiving from the unit");
    if (got == 0) return Fail(FailureKind::kDisconnected, "the unit closed the connection (unplugged?)");
    next += got;
    bytes -= static_cast<std::size_t>(got);
  }
  return true;
}

bool SendFrame(int fd, wire::FrameType type, const void* payload, std::uint32_t payloadBytes) {
  std::uint8_t header[wire::kFrameHeaderBytes];
  wire::EncodeFrameHeader({type, 0, payloadBytes}, header);
  return SendAll(fd, header, sizeof header) && SendAll(fd, payload, payloadBytes);
}

bool ReceiveHeader(int fd, wire::FrameType expected, wire::FrameHeader* header) {
  std::uint8_t bytes[wire::kFrameHeaderBytes];
  if (!ReceiveAll(fd, bytes, sizeof bytes)) return false;
  if (wire::DecodeFrameHeader(bytes, header) && header->type == expected) return true;
  return Fail(FailureKind::kOther, "the unit answered out of step");
}

// A connection whose frames went out of step can never be trusted again:
// shut it down so every later transfer on it fails, while the descriptor
// stays valid for the close.
bool Break(int fd) {
  if (LastFailure().kind == FailureKind::kNone) {
    NoteFailure(FailureKind::kDisconnected, "the connection to the unit broke");
  }
  shutdown(fd, SHUT_RDWR);
  return false;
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
// when nothing answers as it should. *fd holds the connection only when
// the open was accepted. A refusal leaves its reason in the failure record.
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
  wire::FrameHeader reply;
  if (!SendFrame(connection, wire::FrameType::kOpen, request, sizeof request) ||
      !ReceiveHeader(connection, wire::FrameType::kOpenReply, &reply) || reply.payloadBytes != 0) {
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

bool ReadStillImageName(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  if (file < 0 || (buffer == nullptr && count > 0)) return Fail(FailureKind::kOther, "bad read arguments");
  const int fd = static_cast<int>(file);

  std::uint8_t request[wire::kCountPayloadBytes];
  wire::PutU32(request, count);
  wire::FrameHeader reply;
  if (!SendFrame(fd, wire::FrameType::kIn, request, sizeof request) ||
      !ReceiveHeader(fd, wire::FrameType::kInReply, &reply)) {
    return Break(fd);
  }
  if (reply.payloadBytes > count) return Break(fd);
  if (reply.result != wire::kTransferDone) {
    return reply.payloadBytes == 0 ? Fail(FailureKind::kOther, "the unit refused the read") : Break(fd);
  }
  if (!ReceiveAll(fd, buffer, reply.payloadBytes)) return Break(fd);
  if (done != nullptr) *done = reply.payloadBytes;
  return true;
}

bool WriteStillImageName(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  if (file < 0 || (data == nullptr && count > 0) || count > wire::kMaxOutBytes) {
    return Fail(FailureKind::kOther, "bad write arguments");
  }
  const int fd = static_cast<int>(file);

  wire::FrameHeader reply;
  std::uint8_t accepted[wire::kCountPayloadBytes];
  if (!SendFrame(fd, wire::FrameType::kOut, data, count) ||
      !ReceiveHeader(fd, wire::FrameType::kOutReply, &reply)) {
    return Break(fd);
  }
  if (reply.result != wire::kTransferDone) {
    return reply.payloadBytes == 0 ? Fail(FailureKind::kOther, "the unit refused the write") : Break(fd);
  }
  if (reply.payloadBytes != sizeof accepted || !ReceiveAll(fd, accepted, sizeof accepted)) {
    return Break(fd);
  }
  const std::uint32_t acceptedBytes = wire::GetU32(accepted);
  if (acceptedBytes > count) return Break(fd);
  if (done != nullptr) *done = acceptedBytes;
  return true;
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

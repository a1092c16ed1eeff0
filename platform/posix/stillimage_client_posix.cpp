// The Linux stand-in for the still-image driver, client side: opening a
// device or pipe name connects to the unit's socket in the runtime folder,
// and each read or write is one framed transfer that the unit answers at
// once (protocol in platform/stillimage_wire.h). Names that are not the
// driver's do not open here. The handle is the connection's descriptor.
// A probe (stillimage_probe.h) asks as an open does and closes at once.
#include "posix/stillimage_client.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/runtime_folder.h"
#include "platform/posix/stillimage_probe.h"
#include "platform/stillimage_wire.h"

namespace platform {
namespace posix {
namespace {

namespace wire = platform::stillimage;

bool SendAll(int fd, const void* data, std::size_t bytes) {
  const char* next = static_cast<const char*>(data);
  while (bytes > 0) {
    const ssize_t sent = send(fd, next, bytes, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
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
    if (got <= 0) return false;  // 0: the unit closed the connection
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
  return wire::DecodeFrameHeader(bytes, header) && header->type == expected;
}

// A connection whose frames went out of step can never be trusted again:
// shut it down so every later transfer on it fails, while the descriptor
// stays valid for the close.
bool Break(int fd) {
  shutdown(fd, SHUT_RDWR);
  return false;
}

int ConnectToUnit(char deviceCharacter) {
  std::string folder;
  if (!PrepareRuntimeFolder(&folder)) return -1;
  const std::string path = UnitSocketPath(folder, deviceCharacter);
  sockaddr_un address;
  std::memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) return -1;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  int result;
  do {
    result = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// Connects and sends OPEN for the name; the unit's result, or kOpenAbsent
// when nothing answers as it should. *fd holds the connection only when
// the open was accepted.
std::uint8_t RequestOpen(const char* name, int* fd) {
  *fd = -1;
  wire::DriverName parsed;
  if (!wire::ParseDriverName(name, &parsed)) return wire::kOpenAbsent;
  const int connection = ConnectToUnit(parsed.deviceCharacter);
  if (connection < 0) return wire::kOpenAbsent;

  const std::uint8_t request[wire::kOpenPayloadBytes] = {wire::kProtocolVersion, parsed.endpoint};
  wire::FrameHeader reply;
  if (!SendFrame(connection, wire::FrameType::kOpen, request, sizeof request) ||
      !ReceiveHeader(connection, wire::FrameType::kOpenReply, &reply) || reply.payloadBytes != 0) {
    close(connection);
    return wire::kOpenAbsent;
  }
  if (reply.result != wire::kOpenAccepted) {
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
  if (file < 0 || (buffer == nullptr && count > 0)) return false;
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
    return reply.payloadBytes == 0 ? false : Break(fd);
  }
  if (!ReceiveAll(fd, buffer, reply.payloadBytes)) return Break(fd);
  if (done != nullptr) *done = reply.payloadBytes;
  return true;
}

bool WriteStillImageName(FileHandle file, const void* data, std::uint32_t count, std::uint32_t* done) {
  if (done != nullptr) *done = 0;
  if (file < 0 || (data == nullptr && count > 0) || count > wire::kMaxOutBytes) return false;
  const int fd = static_cast<int>(file);

  wire::FrameHeader reply;
  std::uint8_t accepted[wire::kCountPayloadBytes];
  if (!SendFrame(fd, wire::FrameType::kOut, data, count) ||
      !ReceiveHeader(fd, wire::FrameType::kOutReply, &reply)) {
    return Break(fd);
  }
  if (reply.result != wire::kTransferDone) {
    return reply.payloadBytes == 0 ? false : Break(fd);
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
  if (file < 0) return false;
  // Linux releases the descriptor even when close reports an error, so only
  // a descriptor that was never open counts as a failed close; retrying any
  // other failure could close a descriptor that has been reused since.
  return close(static_cast<int>(file)) == 0 || errno != EBADF;
}

}  // namespace posix
}  // namespace platform

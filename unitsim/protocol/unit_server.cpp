// The unit's poll loop over its sockets. Frames are checked against the
// wire protocol before their payload is buffered, so a peer can never make
// the unit hold more than one frame's worth of a write; a peer that breaks
// the protocol is disconnected, which closes its name.
#include "protocol/unit_server.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/posix/runtime_folder.h"
#include "platform/stillimage_wire.h"
#include "protocol/control_commands.h"

namespace unitsim {
namespace {

namespace wire = platform::stillimage;

constexpr int kListenBacklog = 16;
constexpr std::size_t kReceiveChunkBytes = 64 * 1024;
constexpr std::size_t kMaxControlLineBytes = 4096;
constexpr mode_t kSocketFileMode = 0600;
constexpr int kControlReplyTimeoutSeconds = 5;
// Poll slots: wake-up pipe, unit socket, control socket, command stream,
// stop descriptor, then one a connection.
constexpr std::size_t kFirstConnectionSlot = 5;

bool FillAddress(const std::string& path, sockaddr_un* address) {
  std::memset(address, 0, sizeof *address);
  address->sun_family = AF_UNIX;
  if (path.size() >= sizeof address->sun_path) return false;
  std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when a process accepts connections on the socket at path.
bool SomeoneListens(const std::string& path) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) return false;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  const bool listening = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return listening;
}

std::vector<std::uint8_t> Frame(wire::FrameType type, std::uint8_t result, const std::uint8_t* payload,
                                std::uint32_t payloadBytes) {
  std::uint8_t header[wire::kFrameHeaderBytes];
  wire::EncodeFrameHeader({type, result, payloadBytes}, header);
  std::vector<std::uint8_t> frame(wire::kFrameHeaderBytes + std::size_t{payloadBytes});
  std::copy(header, header + sizeof header, frame.begin());
  if (payloadBytes > 0) std::copy(payload, payload + payloadBytes, frame.begin() + sizeof header);
  return frame;
}

bool WriteAllBlocking(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t n = write(fd, text.data() + sent, text.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Takes the complete lines out of *buffer; false when a line is too long.
bool TakeLines(std::string* buffer, std::vector<std::string>* lines) {
  std::size_t newline;
  while ((newline = buffer->find('\n')) != std::string::npos) {
    std::string line = buffer->substr(0, newline);
    buffer->erase(0, newline + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines->push_back(line);
  }
  return buffer->size() <= kMaxControlLineBytes;
}

// The payload size a frame of this type must (or may at most) have.
bool PayloadSizeFits(const wire::FrameHeader& header, bool opened) {
  if (!opened) return header.type == wire::FrameType::kOpen && header.payloadBytes == wire::kOpenPayloadBytes;
  if (header.type == wire::FrameType::kOut) return header.payloadBytes <= wire::kMaxOutBytes;
  if (header.type == wire::FrameType::kIn) return header.payloadBytes == wire::kCountPayloadBytes;
  return false;
}

}  // namespace

UnitServer::~UnitServer() { CloseAll(); }

bool UnitServer::Listen(const std::string& path, int* fd, std::string* error) {
  sockaddr_un address;
  if (!FillAddress(path, &address)) {
    *error = "socket path too long: " + path;
    return false;
  }
  struct stat existing;
  if (lstat(path.c_str(), &existing) == 0) {
    if (SomeoneListens(path)) {
      *error = "another unit already answers at " + path;
      return false;
    }
    unlink(path.c_str());  // left behind by a unit that ended without cleaning up
  }
  *fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (*fd < 0 || bind(*fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      chmod(path.c_str(), kSocketFileMode) != 0 || listen(*fd, kListenBacklog) != 0) {
    *error = "cannot listen at " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool UnitServer::Start(char deviceCharacter, std::string* error) {
  std::string folder;
  if (!platform::posix::PrepareRuntimeFolder(&folder)) {
    *error = "the runtime folder is missing or unsafe (another owner, or writable by others)";
    return false;
  }
  const std::string unitPath = platform::posix::UnitSocketPath(folder, deviceCharacter);
  const std::string controlPath = platform::posix::UnitControlSocketPath(folder, deviceCharacter);
  if (!Listen(unitPath, &unitListenFd_, error)) return false;
  unitSocketPath_ = unitPath;
  if (!Listen(controlPath, &controlListenFd_, error)) return false;
  controlSocketPath_ = controlPath;

  int wake[2];
  if (pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    *error = std::string("cannot make the wake-up pipe: ") + std::strerror(errno);
    return false;
  }
  wakeReadFd_ = wake[0];
  wakeWriteFd_ = wake[1];
  return true;
}

void UnitServer::AddCommandStream(int inputFd, int replyFd) {
  commandInputFd_ = inputFd;
  commandReplyFd_ = replyFd;
}

void UnitServer::Stop() {
  if (wakeWriteFd_ >= 0) {
    const char byte = 1;
    (void)!write(wakeWriteFd_, &byte, 1);
  }
}

void UnitServer::Accept(int listenFd, bool control) {
  const int fd = accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return;
  Connection connection;
  connection.fd = fd;
  connection.control = control;
  connections_.push_back(std::move(connection));
}

bool UnitServer::ReadFrom(Connection& connection) {
  std::uint8_t chunk[kReceiveChunkBytes];
  const ssize_t got = recv(connection.fd, chunk, sizeof chunk, 0);
  if (got < 0) return errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK;
  if (got == 0) return false;  // the host closed the name
  connection.input.insert(connection.input.end(), chunk, chunk + got);
  return connection.control ? HandleLines(connection) : HandleFrames(connection);
}

bool UnitServer::WriteTo(Connection& connection) {
  while (connection.outputSent < connection.output.size()) {
    const ssize_t sent = send(connection.fd, connection.output.data() + connection.outputSent,
                              connection.output.size() - connection.outputSent, MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    if (sent <= 0) return false;
    connection.outputSent += static_cast<std::size_t>(sent);
  }
  connection.output.clear();
  connection.outputSent = 0;
  return true;
}

bool UnitServer::HandleFrames(Connection& connection) {
  std::size_t used = 0;
  while (connection.input.size() - used >= wire::kFrameHeaderBytes) {
    const std::uint8_t* frame = connection.input.data() + used;
    wire::FrameHeader header;
    if (!wire::DecodeFrameHeader(frame, &header) || !PayloadSizeFits(header, connection.opened)) return false;
    if (connection.input.size() - used - wire::kFrameHeaderBytes < header.payloadBytes) break;
    const std::uint8_t* payload = frame + wire::kFrameHeaderBytes;
    used += wire::kFrameHeaderBytes + header.payloadBytes;

    if (header.type == wire::FrameType::kOpen) {
      OpenOutcome outcome = OpenOutcome::kAbsent;
      if (payload[0] == wire::kProtocolVersion) outcome = unit_.Open(payload[1], &connection.session);
      const std::uint8_t result = outcome == OpenOutcome::kAccepted ? wire::kOpenAccepted
                                  : outcome == OpenOutcome::kBusy   ? wire::kOpenBusy
                                                                    : wire::kOpenAbsent;
      connection.opened = outcome == OpenOutcome::kAccepted;
      Answer(connection, Frame(wire::FrameType::kOpenReply, result, nullptr, 0), AnswerTiming{});
    } else if (header.type == wire::FrameType::kOut) {
      const OutOutcome outcome = unit_.Out(connection.session, payload, header.payloadBytes);
      std::uint8_t accepted[wire::kCountPayloadBytes];
      wire::PutU32(accepted, outcome.accepted);
      Answer(connection,
             outcome.failed
                 ? Frame(wire::FrameType::kOutReply, wire::kTransferFailed, nullptr, 0)
                 : Frame(wire::FrameType::kOutReply, wire::kTransferDone, accepted, sizeof accepted),
             outcome.timing);
    } else {
      const DataReply reply = unit_.In(connection.session, wire::GetU32(payload));
      Answer(connection,
             reply.failed ? Frame(wire::FrameType::kInReply, wire::kTransferFailed, nullptr, 0)
                          : Frame(wire::FrameType::kInReply, wire::kTransferDone, reply.bytes.data(),
                                  static_cast<std::uint32_t>(reply.bytes.size())),
             reply.timing);
    }
  }
  connection.input.erase(connection.input.begin(),
                         connection.input.begin() + static_cast<std::ptrdiff_t>(used));
  return WriteTo(connection);
}

void UnitServer::Answer(Connection& connection, std::vector<std::uint8_t> frame, const AnswerTiming& timing) {
  if (connection.silenced || timing.never) return;
  if (timing.halfThenNothing) {
    const std::size_t payloadBytes = frame.size() - wire::kFrameHeaderBytes;
    frame.resize(wire::kFrameHeaderBytes + payloadBytes / 2);
    connection.silenced = true;
  }
  if (timing.delayMilliseconds == 0 && connection.late.empty()) {
    connection.output.insert(connection.output.end(), frame.begin(), frame.end());
    return;
  }
  Clock::time_point due = Clock::now() + std::chrono::milliseconds(timing.delayMilliseconds);
  if (!connection.late.empty() && connection.late.back().due > due) due = connection.late.back().due;
  connection.late.push_back({due, std::move(frame)});
}

int UnitServer::ReleaseDueAnswers() {
  const Clock::time_point now = Clock::now();
  long long next = -1;
  for (Connection& connection : connections_) {
    while (!connection.late.empty() && connection.late.front().due <= now) {
      const std::vector<std::uint8_t>& bytes = connection.late.front().bytes;
      connection.output.insert(connection.output.end(), bytes.begin(), bytes.end());
      connection.late.pop_front();
    }
    if (connection.late.empty()) continue;
    const long long wait =
        std::chrono::duration_cast<std::chrono::milliseconds>(connection.late.front().due - now).count() + 1;
    if (next < 0 || wait < next) next = wait;
  }
  return next > INT_MAX ? INT_MAX : static_cast<int>(next);
}

bool UnitServer::HandleLines(Connection& connection) {
  std::string text(connection.input.begin(), connection.input.end());
  connection.input.clear();
  std::vector<std::string> lines;
  const bool fits = TakeLines(&text, &lines);
  connection.input.assign(text.begin(), text.end());
  for (const std::string& line : lines) {
    const ControlResult result = ApplyControlCommand(line, unit_);
    const std::string reply = result.reply + "\n";
    connection.output.insert(connection.output.end(), reply.begin(), reply.end());
    quit_ = quit_ || result.quit;
  }
  return fits && WriteTo(connection);
}

void UnitServer::HandleCommandStream() {
  char chunk[1024];
  const ssize_t got = read(commandInputFd_, chunk, sizeof chunk);
  if (got < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (got <= 0) {
    commandInputFd_ = -1;  // end of the stream: the unit keeps running
    return;
  }
  commandInput_.append(chunk, static_cast<std::size_t>(got));
  std::vector<std::string> lines;
  if (!TakeLines(&commandInput_, &lines)) commandInput_.clear();
  for (const std::string& line : lines) {
    const ControlResult result = ApplyControlCommand(line, unit_);
    if (commandReplyFd_ >= 0) WriteAllBlocking(commandReplyFd_, result.reply + "\n");
    quit_ = quit_ || result.quit;
  }
}

void UnitServer::Drop(Connection& connection) {
  if (connection.session != kNoSession) unit_.Close(connection.session);
  close(connection.fd);
  connection.fd = -1;
}

void UnitServer::Serve() {
  if (unitListenFd_ < 0) return;
  quit_ = false;
  std::vector<pollfd> polled;
  while (!quit_) {
    const int wakeIn = ReleaseDueAnswers();
    polled.clear();
    polled.push_back({wakeReadFd_, POLLIN, 0});
    polled.push_back({unitListenFd_, POLLIN, 0});
    polled.push_back({controlListenFd_, POLLIN, 0});
    polled.push_back({commandInputFd_, static_cast<short>(commandInputFd_ >= 0 ? POLLIN : 0), 0});
    polled.push_back({stopFd_, static_cast<short>(stopFd_ >= 0 ? POLLIN : 0), 0});
    for (const Connection& connection : connections_) {
      const short events = static_cast<short>(POLLIN | (connection.output.empty() ? 0 : POLLOUT));
      polled.push_back({connection.fd, events, 0});
    }
    if (poll(polled.data(), polled.size(), wakeIn) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (polled[0].revents != 0 || polled[4].revents != 0) break;  // Stop(), or a stop signal

    const std::size_t polledConnections = connections_.size();
    for (std::size_t i = 0; i < polledConnections; ++i) {
      Connection& connection = connections_[i];
      const short revents = polled[kFirstConnectionSlot + i].revents;
      bool keep = true;
      if (revents & POLLOUT) keep = WriteTo(connection);
      if (keep && (revents & (POLLIN | POLLHUP | POLLERR))) keep = ReadFrom(connection);
      if (!keep) Drop(connection);
    }
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const Connection& connection) { return connection.fd < 0; }),
                       connections_.end());
    if (polled[3].revents != 0 && commandInputFd_ >= 0) HandleCommandStream();
    if (polled[1].revents & POLLIN) Accept(unitListenFd_, false);
    if (polled[2].revents & POLLIN) Accept(controlListenFd_, true);
  }
  for (Connection& connection : connections_) WriteTo(connection);  // the answer to "quit"
}

void UnitServer::CloseAll() {
  for (Connection& connection : connections_) {
    if (connection.fd >= 0) Drop(connection);
  }
  connections_.clear();
  for (int* fd : {&unitListenFd_, &controlListenFd_, &wakeReadFd_, &wakeWriteFd_}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (!unitSocketPath_.empty()) unlink(unitSocketPath_.c_str());
  if (!controlSocketPath_.empty()) unlink(controlSocketPath_.c_str());
  unitSocketPath_.clear();
  controlSocketPath_.clear();
}

bool SendControlCommand(char deviceCharacter, const std::string& command, std::string* reply) {
  std::string folder;
  if (!platform::posix::PrepareRuntimeFolder(&folder)) {
    *reply = "the runtime folder is missing or unsafe";
    return false;
  }
  const std::string path = platform::posix::UnitControlSocketPath(folder, deviceCharacter);
  sockaddr_un address;
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0 || !FillAddress(path, &address) ||
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    *reply = "no unit answers at " + path;
    return false;
  }
  timeval timeout{kControlReplyTimeoutSeconds, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  std::string answer;
  bool complete = WriteAllBlocking(fd, command + "\n");
  while (complete && answer.find('\n') == std::string::npos) {
    char chunk[256];
    const ssize_t got = recv(fd, chunk, sizeof chunk, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0)
      complete = false;
    else
      answer.append(chunk, static_cast<std::size_t>(got));
  }
  close(fd);
  if (!complete) {
    *reply = "the unit gave no answer";
    return false;
  }
  *reply = answer.substr(0, answer.find('\n'));
  return true;
}

}  // namespace unitsim

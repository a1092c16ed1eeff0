// A plain HTTP/1.1 client for the bridge's tests: one request a
// connection, written as raw text so that a test can send exactly the
// headers, paths and bodies a browser or an attacker would (two Host
// headers, "..", a body larger than allowed); and a reader of an event
// stream. Loopback only, with time limits on every read. Linux only.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace bridge_test {

struct HttpReply {
  int status = 0;                              // 0: no answer
  std::map<std::string, std::string> headers;  // lower-case names
  std::string body;

  std::string Header(const std::string& name) const {
    auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
  }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

inline int ConnectLoopback(std::uint16_t port, int timeoutMs) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  timeval limit{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const ssize_t put = send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

inline std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Parses status line and headers; false until the header is complete.
inline bool ParseHead(const std::string& data, HttpReply* reply, std::size_t* bodyAt) {
  const std::size_t end = data.find("\r\n\r\n");
  if (end == std::string::npos) return false;
  reply->status = std::atoi(data.substr(9, 3).c_str());
  std::size_t line = data.find("\r\n") + 2;
  while (line < end) {
    const std::size_t next = data.find("\r\n", line);
    const std::string header = data.substr(line, next - line);
    const std::size_t colon = header.find(':');
    if (colon != std::string::npos) {
      std::string value = header.substr(colon + 1);
      value.erase(0, value.find_first_not_of(' '));
      reply->headers[Lower(header.substr(0, colon))] = value;
    }
    line = next + 2;
  }
  *bodyAt = end + 4;
  return true;
}

// Sends the request text and reads the answer: its Content-Length, or up
// to the end of the connection.
inline HttpReply SendRaw(std::uint16_t port, const std::string& request, int timeoutMs = 30000) {
  HttpReply reply;
  const int fd = ConnectLoopback(port, timeoutMs);
  if (fd < 0) return reply;
  SendAll(fd, request);  // a refused body may be cut short: the answer still counts
  std::string data;
  char block[65536];
  std::size_t bodyAt = 0;
  bool headDone = false;
  for (;;) {
    if (!headDone) headDone = ParseHead(data, &reply, &bodyAt);
    if (headDone && reply.headers.count("content-length") &&
        data.size() - bodyAt >= std::stoul(reply.headers["content-length"])) {
      break;
    }
    const ssize_t got = recv(fd, block, sizeof block, 0);
    if (got <= 0) break;
    data.append(block, static_cast<std::size_t>(got));
  }
  close(fd);
  if (!headDone && !ParseHead(data, &reply, &bodyAt)) return HttpReply{};
  reply.body = data.substr(bodyAt);
  if (reply.headers.count("content-length")) reply.body.resize(std::stoul(reply.headers["content-length"]));
  return reply;
}

// A request with Host 127.0.0.1:port unless headers give one (an empty
// value leaves it out), and Content-Length when there is a body.
inline std::string RequestText(const std::string& method, const std::string& target, std::uint16_t port,
                               const Headers& headers = {}, const std::string& body = "") {
  std::string text = method + " " + target + " HTTP/1.1\r\n";
  bool hostGiven = false;
  for (const auto& header : headers) {
    if (Lower(header.first) == "host") hostGiven = true;
    if (!header.second.empty()) text += header.first + ": " + header.second + "\r\n";
  }
  if (!hostGiven) text += "Host: 127.0.0.1:" + std::to_string(port) + "\r\n";
  if (!body.empty()) text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + "Connection: close\r\n\r\n" + body;
}

inline HttpReply Request(const std::string& method, const std::string& target, std::uint16_t port,
                         const Headers& headers = {}, const std::string& body = "") {
  return SendRaw(port, RequestText(method, target, port, headers, body));
}

struct StreamEvent {
  std::uint64_t id = 0;
  std::string name;
  std::string data;
};

// Reads GET /api/v1/events as it comes.
class EventReader {
 public:
  bool Open(std::uint16_t port, const std::string& lastEventId = "") {
    fd_ = ConnectLoopback(port, 30000);
    if (fd_ < 0) return false;
    Headers headers;
    if (!lastEventId.empty()) headers.emplace_back("Last-Event-ID", lastEventId);
    std::string text = RequestText("GET", "/api/v1/events", port, headers);
    text.replace(text.find("Connection: close\r\n"), 19, "");
    if (!SendAll(fd_, text)) return false;
    std::string head;
    while (head.find("\r\n\r\n") == std::string::npos) {
      if (!Fill(10000)) return false;
      head = buffer_;
    }
    HttpReply reply;
    std::size_t bodyAt = 0;
    ParseHead(buffer_, &reply, &bodyAt);
    buffer_.erase(0, bodyAt);
    status_ = reply.status;
    return reply.status == 200;
  }
  ~EventReader() {
    if (fd_ >= 0) close(fd_);
  }
  int Status() const { return status_; }

  // The next event within timeoutMs (comments and retry lines skipped).
  bool Next(StreamEvent* event, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      std::size_t end;
      while ((end = buffer_.find("\n\n")) != std::string::npos) {
        const std::string block = buffer_.substr(0, end + 1);
        buffer_.erase(0, end + 2);
        if (ParseEvent(block, event)) return true;
      }
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0 || !Fill(static_cast<int>(left.count()))) return false;
    }
  }

 private:
  bool Fill(int timeoutMs) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, timeoutMs) <= 0) return false;
    char block[4096];
    const ssize_t got = recv(fd_, block, sizeof block, 0);
    if (got <= 0) return false;
    buffer_.append(block, static_cast<std::size_t>(got));
    return true;
  }
  static bool ParseEvent(const std::string& block, StreamEvent* event) {
    *event = StreamEvent{};
    std::size_t line = 0;
    while (line < block.size()) {
      const std::size_t next = block.find('\n', line);
      const std::string text = block.substr(line, next - line);
      if (text.rfind("id: ", 0) == 0) event->id = std::stoull(text.substr(4));
      if (text.rfind("event: ", 0) == 0) event->name = text.substr(7);
      if (text.rfind("data: ", 0) == 0) event->data = text.substr(6);
      line = next + 1;
    }
    return !event->name.empty();
  }

  int fd_ = -1;
  int status_ = 0;
  std::string buffer_;
};

}  // namespace bridge_test

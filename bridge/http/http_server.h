// The bridge's HTTP/1.1 server on Boost.Beast: it listens on the addresses
// it is given, reads each request within fixed limits (header and body
// size, time to send a request, connections at once) and hands it to one
// handler; the handler answers through a responder from any thread, so a
// request that waits for the unit holds no server thread. Event streams
// stay open and are written as their events arrive.
//
// Requests beyond the limits never reach the handler: the server answers
// 413 (body), 431 (header), 400 (not HTTP) or closes the connection (too
// slow, too many connections).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "http_message.h"

namespace bridge {

struct HttpLimits {
  std::size_t maxHeaderBytes = 8 * 1024;
  std::size_t maxBodyBytes = 16 * 1024;
  int maxConnections = 128;             // open at once; more are closed at once
  int maxEventStreams = 32;             // of them event streams; more get 503
  std::uint32_t requestSeconds = 10;    // to send a whole request, also the idle time between two
  std::uint32_t writeSeconds = 30;      // to take a whole answer
  std::uint32_t heartbeatSeconds = 15;  // an event stream's comment line when nothing happens
};

class HttpServer {
 public:
  HttpServer(HttpHandler handler, HttpLimits limits);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Listens on each numeric address (IPv4 or IPv6) at port; port 0 takes a
  // free port, the same for every address. False, with the reason, when an
  // address cannot be had.
  bool Listen(const std::vector<std::string>& addresses, std::uint16_t port, std::string* error);
  std::uint16_t Port() const;

  // Calls tick once a second on a server thread while the server runs.
  void EverySecond(std::function<void()> tick);
  // SIGINT and SIGTERM stop the server (Ctrl+C on Windows).
  void StopOnSignals();
  // Serves on `threads` threads until Stop; returns when they have ended.
  void Run(int threads);
  // From any thread: stops accepting and ends Run. Connections still open
  // are dropped when the server is destroyed.
  void Stop();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace bridge

// One connection of the HTTP server (http_server.h): reads requests one
// after the other within the limits, hands each to the handler and writes
// the answer; an event stream keeps the connection and writes its events
// as they arrive. Private to http/; the only other file that sees Beast is
// http_server.cpp.
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "http_server.h"

namespace bridge {

// What every connection shares with the server.
struct SessionShared {
  HttpHandler handler;
  HttpLimits limits;
  std::atomic<int> connections{0};
  std::atomic<int> eventStreams{0};
};

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  HttpSession(boost::asio::ip::tcp::socket socket, std::shared_ptr<SessionShared> shared);
  ~HttpSession();
  HttpSession(const HttpSession&) = delete;
  HttpSession& operator=(const HttpSession&) = delete;

  void Start();

 private:
  void ReadRequest();
  void OnRequestRead(boost::beast::error_code error);
  void Answer(HttpResponse response);
  void OnAnswerWritten(boost::beast::error_code error, bool keepAlive);
  // An answer the server gives itself (a limit broken) and then the end of
  // the connection, after reading what the client still sends for a while,
  // so that it sees the answer rather than a reset connection.
  void RefuseAndClose(int status, const char* code);
  void DrainAndClose();

  // Event streams (http_event_stream.cpp).
  void StartEventStream(HttpResponse response);
  void WriteEvents();
  void OnEventsWoken();
  void WatchForClientGone();
  void CloseEventStream();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<boost::beast::http::request_parser<boost::beast::http::string_body>> parser_;
  std::shared_ptr<SessionShared> shared_;
  bool keepAlive_ = false;

  std::shared_ptr<EventStream> events_;
  boost::asio::steady_timer wakeTimer_;
  bool eventsWaiting_ = false;  // the wake timer runs: nothing to write
  bool eventsWriting_ = false;
  bool countedAsStream_ = false;
  bool closed_ = false;
  std::string eventText_;    // the text being written
  char clientByte_[1] = {};  // what a client sends on an event stream (it should not)
  std::string drainBuffer_;
  std::size_t drained_ = 0;
};

}  // namespace bridge

// Event streams on a connection (http_session.h): the answer's headers
// once, then each event's text as the stream hands it over, and a comment
// line every heartbeatSeconds when nothing happens, so that a client that
// has gone is noticed by a failed write at the latest. A read waits on the
// connection meanwhile: a client that closes it (or sends anything) ends
// the stream at once and frees its place among maxEventStreams.
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <chrono>
#include <utility>

#include "http_session.h"

namespace bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;

namespace {

constexpr char kHeartbeat[] = ": keep-alive\n\n";

std::string EventStreamHead(const HttpResponse& response) {
  std::string head = "HTTP/1.1 200 OK\r\n";
  for (const HttpHeader& header : response.headers) head += header.name + ": " + header.value + "\r\n";
  head += "Connection: close\r\n\r\n";  // the body ends when the connection does
  return head;
}

}  // namespace

void HttpSession::StartEventStream(HttpResponse response) {
  if (++shared_->eventStreams > shared_->limits.maxEventStreams) {
    --shared_->eventStreams;
    return RefuseAndClose(503, "too-many-event-streams");
  }
  countedAsStream_ = true;
  events_ = std::move(response.events);
  eventText_ = EventStreamHead(response) + ": stream open\n\n";
  eventsWriting_ = true;
  stream_.expires_after(std::chrono::seconds(shared_->limits.writeSeconds));
  asio::async_write(stream_, asio::buffer(eventText_),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->eventsWriting_ = false;
                      if (error) return self->CloseEventStream();
                      std::weak_ptr<HttpSession> weak = self;
                      auto executor = self->stream_.get_executor();
                      self->events_->SetWake([weak, executor] {
                        if (std::shared_ptr<HttpSession> session = weak.lock()) {
                          asio::post(executor, [session] { session->OnEventsWoken(); });
                        }
                      });
                      self->WatchForClientGone();
                      self->WriteEvents();
                    });
}

void HttpSession::WriteEvents() {
  if (closed_ || eventsWriting_) return;
  bool ended = false;
  eventText_ = events_->TakePending(&ended);
  if (ended) return CloseEventStream();
  if (eventText_.empty()) {
    eventsWaiting_ = true;
    wakeTimer_.expires_after(std::chrono::seconds(shared_->limits.heartbeatSeconds));
    wakeTimer_.async_wait([self = shared_from_this()](beast::error_code error) {
      self->eventsWaiting_ = false;
      if (self->closed_) return;
      if (error) return self->WriteEvents();  // woken: events are pending
      self->eventText_ = kHeartbeat;
      self->eventsWriting_ = true;
      self->stream_.expires_after(std::chrono::seconds(self->shared_->limits.writeSeconds));
      asio::async_write(self->stream_, asio::buffer(self->eventText_),
                        [self](beast::error_code writeError, std::size_t) {
                          self->eventsWriting_ = false;
                          if (writeError) return self->CloseEventStream();
                          self->WriteEvents();
                        });
    });
    return;
  }
  eventsWriting_ = true;
  stream_.expires_after(std::chrono::seconds(shared_->limits.writeSeconds));
  asio::async_write(stream_, asio::buffer(eventText_),
                    [self = shared_from_this()](beast::error_code error, std::size_t) {
                      self->eventsWriting_ = false;
                      if (error) return self->CloseEventStream();
                      self->WriteEvents();
                    });
}

void HttpSession::OnEventsWoken() {
  if (eventsWaiting_) wakeTimer_.cancel();  // its handler writes what is pending
}

void HttpSession::WatchForClientGone() {
  stream_.socket().async_read_some(
      asio::buffer(clientByte_),
      [self = shared_from_this()](beast::error_code, std::size_t) { self->CloseEventStream(); });
}

void HttpSession::CloseEventStream() {
  if (closed_) return;
  closed_ = true;
  if (events_) events_->SetWake(nullptr);
  wakeTimer_.cancel();
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.socket().close(ignored);
}

}  // namespace bridge

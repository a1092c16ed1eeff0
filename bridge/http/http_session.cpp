// Reading requests and writing answers on one connection (http_session.h).
//
// Each request is read with a fresh parser that refuses a header over
// maxHeaderBytes and a body over maxBodyBytes (a Content-Length above it is
// refused before a byte of the body is read) within requestSeconds; then
// the connection waits, with no time limit, for the handler's answer,
// which it writes within writeSeconds. Keep-alive connections read the
// next request afterwards.
#include "http_session.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <cctype>
#include <chrono>
#include <utility>

namespace bridge {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

namespace {

constexpr std::size_t kDrainBytes = 4 * 1024 * 1024;  // read and dropped after a refusal, at most
constexpr std::uint32_t kDrainSeconds = 2;

std::string Lower(beast::string_view text) {
  std::string lower(text.data(), text.size());
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

HttpRequest ToHttpRequest(const http::request<http::string_body>& message) {
  HttpRequest request;
  request.method = std::string(message.method_string());
  request.target = std::string(message.target());
  for (const auto& field : message) {
    request.headers.push_back(HttpHeader{Lower(field.name_string()), std::string(field.value())});
  }
  request.body = message.body();
  return request;
}

}  // namespace

HttpSession::HttpSession(asio::ip::tcp::socket socket, std::shared_ptr<SessionShared> shared)
    : stream_(std::move(socket)), shared_(std::move(shared)), wakeTimer_(stream_.get_executor()) {
  ++shared_->connections;
}

HttpSession::~HttpSession() {
  if (countedAsStream_) --shared_->eventStreams;
  --shared_->connections;
}

void HttpSession::Start() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->ReadRequest(); });
}

void HttpSession::ReadRequest() {
  parser_.emplace();
  parser_->header_limit(static_cast<std::uint32_t>(shared_->limits.maxHeaderBytes));
  parser_->body_limit(shared_->limits.maxBodyBytes);
  stream_.expires_after(std::chrono::seconds(shared_->limits.requestSeconds));
  http::async_read(
      stream_, buffer_, *parser_,
      [self = shared_from_this()](beast::error_code error, std::size_t) { self->OnRequestRead(error); });
}

void HttpSession::OnRequestRead(beast::error_code error) {
  if (error == http::error::body_limit) return RefuseAndClose(413, "body-too-large");
  if (error == http::error::header_limit) return RefuseAndClose(431, "header-too-large");
  if (error == beast::error::timeout || error == http::error::end_of_stream || error == asio::error::eof ||
      error == asio::error::operation_aborted || error == asio::error::connection_reset) {
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    return;
  }
  if (error) return RefuseAndClose(400, "bad-request");
  stream_.expires_never();
  const http::request<http::string_body>& message = parser_->get();
  keepAlive_ = message.keep_alive();
  HttpRequest request = ToHttpRequest(message);
  auto executor = stream_.get_executor();
  // The responder may run on any thread and after the connection is gone;
  // it holds the session, so the answer always has a place to go.
  shared_->handler(request, [self = shared_from_this(), executor](HttpResponse response) {
    asio::post(executor,
               [self, response = std::move(response)]() mutable { self->Answer(std::move(response)); });
  });
}

void HttpSession::Answer(HttpResponse response) {
  if (response.events) return StartEventStream(std::move(response));
  auto message = std::make_shared<http::response<http::string_body>>();
  message->version(11);
  message->result(static_cast<unsigned>(response.status));
  for (HttpHeader& header : response.headers) message->set(header.name, header.value);
  message->body() = std::move(response.body);
  message->keep_alive(keepAlive_);
  message->prepare_payload();
  stream_.expires_after(std::chrono::seconds(shared_->limits.writeSeconds));
  http::async_write(stream_, *message,
                    [self = shared_from_this(), message](beast::error_code error, std::size_t) {
                      self->OnAnswerWritten(error, message->keep_alive());
                    });
}

void HttpSession::OnAnswerWritten(beast::error_code error, bool keepAlive) {
  if (!error && keepAlive) return ReadRequest();
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
}

void HttpSession::RefuseAndClose(int status, const char* code) {
  auto message = std::make_shared<http::response<http::string_body>>();
  message->version(11);
  message->result(static_cast<unsigned>(status));
  message->set(http::field::content_type, "application/json");
  message->set(http::field::cache_control, "no-store");
  message->set("X-Content-Type-Options", "nosniff");
  message->body() = std::string("{\"error\":\"") + code + "\"}";
  message->keep_alive(false);
  message->prepare_payload();
  stream_.expires_after(std::chrono::seconds(shared_->limits.writeSeconds));
  http::async_write(stream_, *message,
                    [self = shared_from_this(), message](beast::error_code error, std::size_t) {
                      if (!error) self->DrainAndClose();
                    });
}

void HttpSession::DrainAndClose() {
  if (drainBuffer_.empty()) {
    beast::error_code ignored;
    stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    drainBuffer_.resize(64 * 1024);
    stream_.expires_after(std::chrono::seconds(kDrainSeconds));
  }
  stream_.async_read_some(asio::buffer(&drainBuffer_[0], drainBuffer_.size()),
                          [self = shared_from_this()](beast::error_code error, std::size_t got) {
                            self->drained_ += got;
                            if (!error && self->drained_ < kDrainBytes) self->DrainAndClose();
                          });
}

}  // namespace bridge

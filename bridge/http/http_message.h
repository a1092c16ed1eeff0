// A request and its answer as the bridge's handlers see them, apart from
// the HTTP library: the server (http_server.h) parses each request into an
// HttpRequest within its limits and writes back the HttpResponse that the
// handler hands to its responder, on whatever thread that happens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bridge {

struct HttpHeader {
  std::string name;  // lower case
  std::string value;
};

struct HttpRequest {
  std::string method;  // as sent, e.g. "GET"
  std::string target;  // the request target, undecoded, e.g. "/api/v1/status?x=1"
  std::vector<HttpHeader> headers;
  std::string body;

  // The value of the first header of this (lower-case) name; nullptr when
  // there is none.
  const std::string* Header(const std::string& name) const {
    for (const HttpHeader& header : headers) {
      if (header.name == name) return &header.value;
    }
    return nullptr;
  }
  // How many headers of this name the request holds.
  int CountHeaders(const std::string& name) const {
    int count = 0;
    for (const HttpHeader& header : headers) count += header.name == name ? 1 : 0;
    return count;
  }
};

// A stream of Server-Sent Events that the server keeps writing for as long
// as the client stays: the text of every event after those taken already.
class EventStream {
 public:
  virtual ~EventStream() = default;
  // The text of the events that arrived since the last call; empty when
  // none. Never waits. *ended is set when the stream cannot go on (the
  // client fell too far behind): the server then closes the connection.
  virtual std::string TakePending(bool* ended) = 0;
  // wake is called, from any thread, whenever new events may be pending;
  // an empty function stops the calls. Calls may come before this returns.
  virtual void SetWake(std::function<void()> wake) = 0;
};

struct HttpResponse {
  int status = 200;
  std::vector<HttpHeader> headers;  // besides Content-Length, which the server sets
  std::string body;
  // Set for an event stream: the server writes the headers, then the
  // stream's events, instead of a body.
  std::shared_ptr<EventStream> events;

  HttpResponse& Set(std::string name, std::string value) {
    for (HttpHeader& header : headers) {
      if (header.name == name) {
        header.value = std::move(value);
        return *this;
      }
    }
    headers.push_back(HttpHeader{std::move(name), std::move(value)});
    return *this;
  }
};

// Called exactly once for each request, from any thread.
using HttpResponder = std::function<void(HttpResponse)>;
using HttpHandler = std::function<void(const HttpRequest&, HttpResponder)>;

}  // namespace bridge

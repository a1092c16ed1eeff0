// The listening side of the HTTP server (http_server.h): one acceptor an
// address, a session a connection, the once-a-second tick, the stop on
// SIGINT and SIGTERM, and the threads that run it all.
//
// On Windows the listening sockets take their port exclusively
// (SO_EXCLUSIVEADDRUSE): there SO_REUSEADDR would let another program bind
// the same port and take the bridge's requests. Elsewhere SO_REUSEADDR only
// lets a restarted bridge have its port back at once.
#include "http_server.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/v6_only.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>
#include <utility>

#include "http_session.h"

namespace bridge {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Accepts connections on every bound address and runs them, the ticker and the signal wait on one
// io_context. Listen binds the sockets, Run starts accepting and blocks, and Stop, called directly
// or by a signal, makes Run return. Accept and Tick each start one asynchronous wait whose handler
// starts the next, so both go on until their socket closes or their timer is cancelled. The tick
// function has no lock, so EverySecond belongs before Run.
struct HttpServer::Impl {
  // Declared first so that it is destroyed last: the acceptors, signal set and timer below all
  // depend on it.
  asio::io_context io;
  std::shared_ptr<SessionShared> shared = std::make_shared<SessionShared>();
  // Held by pointer so that an acceptor keeps its address when the vector grows; the accept
  // handler refers to it.
  std::vector<std::unique_ptr<tcp::acceptor>> acceptors;
  std::optional<asio::signal_set> signals;
  asio::steady_timer ticker{io};
  std::function<void()> tick;
  std::uint16_t port = 0;

  void Accept(tcp::acceptor& acceptor);
  void Tick();
  bool Bind(const asio::ip::address& address, std::uint16_t wanted, std::string* error);
};

void HttpServer::Impl::Accept(tcp::acceptor& acceptor) {
  // Each connection gets its own strand, so its handlers do not run at the same time although
  // several threads share io.
  acceptor.async_accept(asio::make_strand(io),
                        [this, &acceptor](boost::system::error_code error, tcp::socket socket) {
                          // A closed acceptor ends the chain here. After other errors the handler
                          // accepts again, so one failed connection does not stop the listening.
                          if (error == asio::error::operation_aborted || !acceptor.is_open()) return;
                          if (!error) {
                            boost::system::error_code ignored;
                            socket.set_option(tcp::no_delay(true), ignored);
                            // At the limit a new connection is closed without an HTTP answer.
                            if (shared->connections.load() >= shared->limits.maxConnections) {
                              socket.close(ignored);
                            } else {
                              std::make_shared<HttpSession>(std::move(socket), shared)->Start();
                            }
                          }
                          Accept(acceptor);
                        });
}

void HttpServer::Impl::Tick() {
  ticker.expires_after(std::chrono::seconds(1));
  ticker.async_wait([this](boost::system::error_code error) {
    if (error) return;
    if (tick) tick();
    // The timer is set again after tick returns, so ticks do not overlap; one that takes 0.3 s
    // puts the next about 1.3 s after it began.
    Tick();
  });
}

bool HttpServer::Impl::Bind(const asio::ip::address& address, std::uint16_t wanted, std::string* error) {
  auto acceptor = std::make_unique<tcp::acceptor>(io);
  const tcp::endpoint endpoint(address, wanted);
  boost::system::error_code failure;
  acceptor->open(endpoint.protocol(), failure);
#if defined(_WIN32)
  using ExclusiveAddressUse = asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>;
  if (!failure) acceptor->set_option(ExclusiveAddressUse(true), failure);
#else
  if (!failure) acceptor->set_option(tcp::acceptor::reuse_address(true), failure);
#endif
  if (!failure && address.is_v6()) acceptor->set_option(asio::ip::v6_only(true), failure);
  if (!failure) acceptor->bind(endpoint, failure);
  if (!failure) acceptor->listen(asio::socket_base::max_listen_connections, failure);
  if (failure) {
    *error = "cannot listen on " + address.to_string() + " port " + std::to_string(wanted) + ": " +
             failure.message();
    return false;
  }
  // Read back from the socket, because the system chose the number if 0 was wanted.
  port = acceptor->local_endpoint().port();
  acceptors.push_back(std::move(acceptor));
  return true;
}

HttpServer::HttpServer(HttpHandler handler, HttpLimits limits) : impl_(std::make_unique<Impl>()) {
  impl_->shared->handler = std::move(handler);
  impl_->shared->limits = limits;
}

HttpServer::~HttpServer() = default;

bool HttpServer::Listen(const std::vector<std::string>& addresses, std::uint16_t port, std::string* error) {
  for (const std::string& text : addresses) {
    boost::system::error_code bad;
    // Accepts numeric addresses only; a name such as localhost fails here, as no lookup is made.
    const asio::ip::address address = asio::ip::make_address(text, bad);
    if (bad) {
      *error = "not a numeric address: " + text;
      return false;
    }
    // Port 0: the first address picks a free port, the others take the same.
    if (!impl_->Bind(address, impl_->acceptors.empty() ? port : impl_->port, error)) return false;
  }
  return true;
}

std::uint16_t HttpServer::Port() const { return impl_->port; }

void HttpServer::EverySecond(std::function<void()> tick) { impl_->tick = std::move(tick); }

void HttpServer::StopOnSignals() {
  impl_->signals.emplace(impl_->io, SIGINT, SIGTERM);
  impl_->signals->async_wait([this](boost::system::error_code error, int) {
    if (!error) Stop();
  });
}

void HttpServer::Run(int threads) {
  for (auto& acceptor : impl_->acceptors) impl_->Accept(*acceptor);
  impl_->Tick();
  std::vector<std::thread> workers;
  // The calling thread counts as one: 4 starts three workers, and 1 or less starts none.
  for (int i = 1; i < threads; ++i) workers.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (std::thread& worker : workers) worker.join();
}

void HttpServer::Stop() {
  // Posted so that the closing happens on a thread that runs io, whichever thread calls Stop.
  asio::post(impl_->io, [this] {
    boost::system::error_code ignored;
    for (auto& acceptor : impl_->acceptors) acceptor->close(ignored);
    impl_->ticker.cancel();
    if (impl_->signals) impl_->signals->cancel(ignored);
    // Makes every run() return without waiting for handlers still queued, after which Run can join
    // its workers.
    impl_->io.stop();
  });
}

}  // namespace bridge

#include "serve/transport/listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "base/number.h"
#include "serve/http/exchange.h"
#include "serve/transport/asio.h"
#include "serve/transport/connection.h"
#include "serve/transport/dict_session.h"
#include "serve/transport/http_session.h"

namespace serve {

namespace {

// Descriptors kept for what is not a connection: the files, the listener,
// the event loop's own.
constexpr std::size_t kSpareDescriptors = 64;
// When the descriptors run out, accepting waits a little for some to close.
constexpr auto kAcceptPause = std::chrono::milliseconds(10);

int Threads(const ServerLimits& l) {
  if (l.threads > 0) return l.threads;
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                    16);
}

// An event loop for each thread, run by it alone: a connection stays on its
// loop, and no loop wakes another thread. One loop shared by all threads
// spent a third of the time handing them its events.
std::vector<std::unique_ptr<net::io_context>> MakeLoops(int n) {
  std::vector<std::unique_ptr<net::io_context>> loops;
  for (int i = 0; i < n; ++i)
    loops.push_back(std::make_unique<net::io_context>(1));
  return loops;
}

// Listens on `on` with `a`, made on `loop`.
base::Status Open(net::io_context& loop, tcp::acceptor& a,
                  const Server::ListenOn& on, Server::Bound* bound) {
  beast::error_code ec;
  const auto failed = [&](const beast::error_code& e) {
    if (on.fd >= 0)
      return base::Status::Error(base::Format(
          "LOOKIX: serve: can't listen on the socket passed as descriptor "
          "%d: %s\n",
          on.fd, e.message().c_str()));
    return base::Status::Error(
        base::Format("LOOKIX: serve: can't listen on %s port %d: %s\n",
                     on.address.c_str(), on.port, e.message().c_str()));
  };
  if (on.fd >= 0) {
    // A socket the service manager opened and listens on: taken as it is.
    sockaddr_storage addr{};
    socklen_t size = sizeof addr;
    if (::getsockname(on.fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
      return failed(beast::error_code(errno, beast::system_category()));
    a.assign(addr.ss_family == AF_INET6 ? tcp::v6() : tcp::v4(), on.fd, ec);
  } else {
    tcp::resolver resolver(loop);
    const tcp::resolver::results_type found = resolver.resolve(
        on.address, std::to_string(on.port),
        tcp::resolver::passive | tcp::resolver::numeric_service, ec);
    if (ec) return failed(ec);
    const tcp::endpoint endpoint = found.begin()->endpoint();
    a.open(endpoint.protocol(), ec);
    if (!ec) a.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) a.bind(endpoint, ec);
    if (!ec) a.listen(net::socket_base::max_listen_connections, ec);
  }
  if (ec) return failed(ec);
  const tcp::endpoint local = a.local_endpoint(ec);
  if (ec) return failed(ec);
  bound->address = local.address().to_string();
  bound->port = local.port();
  return base::Status::Ok();
}

}  // namespace

struct Server::State {
  State(Routes& r, const ServerLimits& l, Metrics& m, AccessLog* log)
      : http(r, l.host),
        shared(l, m, log, http),
        loops(MakeLoops(Threads(l))),
        acceptor(*loops[0]),
        dict_acceptor(*loops[0]),
        accept_pause(*loops[0]),
        signals(*loops[0], SIGINT, SIGTERM, SIGHUP),
        stop_timer(*loops[0]),
        workers(Threads(l), std::max(1, Threads(l) / 2)) {
    shared.workers = &workers;
  }

  net::io_context& NextLoop() { return *loops[next_loop++ % loops.size()]; }
  void Stop() {
    for (const auto& loop : loops) loop->stop();
  }

  // Accepts the connections of `on`, each the connection `Make` makes.
  template <typename Make>
  void Accept(tcp::acceptor& on, Make make);
  void AcceptAll();
  void WaitForSignal();
  // A stop: no more connections, those idle closed, the rest given until
  // the grace runs out to be answered.
  void BeginStop();
  void AwaitLastConnection(std::chrono::steady_clock::time_point until);

  HttpExchange http;
  // Before the event loops, so that the sessions they still hold when they
  // go find it there.
  Shared shared;
  std::vector<std::unique_ptr<net::io_context>> loops;
  std::size_t next_loop = 0;  // taken on the first loop only
  tcp::acceptor acceptor;
  tcp::acceptor dict_acceptor;  // open when DICT is served
  net::steady_timer accept_pause;
  net::signal_set signals;
  net::steady_timer stop_timer;
  std::function<void()> on_hangup;
  // Last, so that it goes first: the work it still holds is done, and its
  // replies posted to the loops, before they go.
  WorkerPool workers;
};

template <typename Make>
void Server::State::Accept(tcp::acceptor& on, Make make) {
  on.async_accept(
      NextLoop(), [this, &on, make](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;  // stopping
        if (!ec) {
          beast::error_code e;
          socket.set_option(tcp::no_delay(true), e);
          if (shared.connections.open() >= shared.connections.max())
            shared.metrics.Closed(Limit::kCap);
          if (shared.connections.Admit()) {
            // Begun on its own loop.
            auto session = make(std::move(socket));
            net::post(session->executor(), [session] { session->Start(); });
          }
        } else if (ec == net::error::no_descriptors || ec.value() == ENFILE) {
          // Out of descriptors: make room, and try again in a moment
          // rather than at once, which would spin.
          shared.connections.EvictOldest();
          accept_pause.expires_after(kAcceptPause);
          accept_pause.async_wait([this, &on, make](beast::error_code e) {
            if (!e) Accept(on, make);
          });
          return;
        }
        Accept(on, make);
      });
}

void Server::State::AcceptAll() {
  Accept(acceptor, [this](tcp::socket socket) {
    return MakeHttpSession(std::move(socket), shared);
  });
  if (shared.dict != nullptr)
    Accept(dict_acceptor, [this](tcp::socket socket) {
      return MakeDictSession(std::move(socket), shared);
    });
}

Server::Server(Routes& routes, const ServerLimits& limits, Metrics& metrics,
               AccessLog* access_log)
    : state_(std::make_unique<State>(routes, limits, metrics, access_log)) {}

Server::~Server() = default;

std::size_t Server::max_connections() const {
  return state_->shared.connections.max();
}

std::size_t Server::open_connections() const {
  return state_->shared.connections.open();
}

base::Status Server::Listen(const ListenOn& on, Bound* bound) {
  // Every connection is a descriptor.
  std::size_t max = state_->shared.limits.max_connections;
  rlimit files;
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    const rlim_t want = static_cast<rlim_t>(max + kSpareDescriptors);
    if (files.rlim_cur < want) {
      files.rlim_cur = std::min(want, files.rlim_max);
      ::setrlimit(RLIMIT_NOFILE, &files);
      ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < want)
      max = files.rlim_cur > kSpareDescriptors
                ? static_cast<std::size_t>(files.rlim_cur) - kSpareDescriptors
                : 1;
  }
  state_->shared.connections.set_max(max);
  return Open(*state_->loops[0], state_->acceptor, on, bound);
}

base::Status Server::ListenDict(const ListenOn& on, DictService& dict,
                                Bound* bound) {
  state_->shared.dict = &dict;
  return Open(*state_->loops[0], state_->dict_acceptor, on, bound);
}

void Server::State::WaitForSignal() {
  signals.async_wait([this](beast::error_code ec, int signal) {
    if (ec) return;
    if (signal != SIGHUP) return BeginStop();
    if (on_hangup) on_hangup();
    WaitForSignal();
  });
}

void Server::State::BeginStop() {
  shared.stopping.store(true, std::memory_order_relaxed);
  beast::error_code ec;
  acceptor.close(ec);
  dict_acceptor.close(ec);
  accept_pause.cancel();
  shared.connections.EvictIdle();
  AwaitLastConnection(std::chrono::steady_clock::now() +
                      shared.limits.stop_grace);
}

// Polled rather than told: a session ends on the thread of its own loop.
void Server::State::AwaitLastConnection(
    std::chrono::steady_clock::time_point until) {
  if (shared.connections.open() == 0 ||
      std::chrono::steady_clock::now() >= until)
    return Stop();
  // A connection whose request began before the stop may fall idle after
  // its answer only to be closed then: close those that did.
  shared.connections.EvictIdle();
  stop_timer.expires_after(std::chrono::milliseconds(10));
  stop_timer.async_wait([this, until](beast::error_code ec) {
    if (!ec) AwaitLastConnection(until);
  });
}

void Server::Run(std::function<void()> on_hangup) {
  State& s = *state_;
  s.on_hangup = std::move(on_hangup);
  // Once the loops are stopped, the connections left and the listener
  // close as they go, when the threads are joined.
  s.WaitForSignal();
  s.AcceptAll();
  // Every loop runs until it is stopped, even with nothing to do.
  std::vector<net::executor_work_guard<net::io_context::executor_type>> work;
  for (const auto& loop : s.loops) work.push_back(net::make_work_guard(*loop));
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < s.loops.size(); ++i)
    threads.emplace_back([&s, i] { s.loops[i]->run(); });
  s.loops[0]->run();
  for (std::thread& t : threads) t.join();
}

PassedSockets TakePassedSockets() {
  PassedSockets p;
  const char* pid = std::getenv("LISTEN_PID");
  const char* fds = std::getenv("LISTEN_FDS");
  long n = 0;
  if (pid == nullptr || fds == nullptr ||
      std::strtol(pid, nullptr, 10) != static_cast<long>(::getpid()) ||
      !base::ParseNumber(fds, 1, 64, &n))
    return p;
  std::vector<std::string> names;
  if (const char* listed = std::getenv("LISTEN_FDNAMES")) {
    std::string all = listed;
    for (std::size_t at = 0; at <= all.size();) {
      const std::size_t colon = std::min(all.find(':', at), all.size());
      names.push_back(all.substr(at, colon - at));
      at = colon + 1;
    }
  }
  constexpr int kFirstPassed = 3;  // SD_LISTEN_FDS_START
  for (int i = 0; i < n; ++i) {
    const int fd = kFirstPassed + i;
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const std::string name = i < static_cast<int>(names.size()) ? names[i] : "";
    int& slot = name == "dict"   ? p.dict
                : name == "http" ? p.http
                : p.http < 0     ? p.http
                                 : p.dict;
    if (slot < 0) slot = fd;
  }
  // The processes this one starts are not meant to have them.
  ::unsetenv("LISTEN_PID");
  ::unsetenv("LISTEN_FDS");
  ::unsetenv("LISTEN_FDNAMES");
  return p;
}

std::string AddressOf(int fd) {
  sockaddr_storage addr{};
  socklen_t size = sizeof addr;
  char text[INET6_ADDRSTRLEN] = "";
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
    return "";
  if (addr.ss_family == AF_INET6) {
    ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&addr)->sin6_addr,
                text, sizeof text);
  } else if (addr.ss_family == AF_INET) {
    ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&addr)->sin_addr, text,
                sizeof text);
  }
  return text;
}

}  // namespace serve

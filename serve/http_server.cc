#include "serve/http_server.h"

#include <sys/resource.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <iterator>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

// Boost 1.74's Asio uses std::exchange without including <utility>, which
// the headers above include.
// clang-format off
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
// clang-format on

#include "base/number.h"
#include "serve/api.h"

namespace serve {

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

// Descriptors kept for what is not a connection: the files, the listener,
// the event loop's own.
constexpr std::size_t kSpareDescriptors = 64;
// After an error reply, what the client still sends is read and dropped for
// a little while, so that the reply reaches it rather than a reset.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr auto kLingerTime = std::chrono::seconds(1);
// When the descriptors run out, accepting waits a little for some to close.
constexpr auto kAcceptPause = std::chrono::milliseconds(10);

class Connection;

// The connections open, and those waiting for a request, longest waiting
// first, HTTP and DICT alike. Safe on many threads.
class Connections {
 public:
  using Slot = std::list<std::weak_ptr<Connection>>::iterator;

  void set_max(std::size_t max) { max_ = max; }
  std::size_t max() const { return max_; }
  std::size_t open() const { return open_.load(std::memory_order_relaxed); }

  // A new connection: whether it may stay. At the limit, the connection
  // idle longest is closed to make room; with none idle it may not.
  bool Admit();
  void Opened() { open_.fetch_add(1, std::memory_order_relaxed); }
  void Closed() { open_.fetch_sub(1, std::memory_order_relaxed); }
  // Closes the connection idle longest, if any; false when none is.
  bool EvictOldest();
  // Closes every connection that waits for a request.
  void EvictIdle() {
    while (EvictOldest()) {
    }
  }
  // A session begins and ends waiting for a request.
  Slot Idle(std::weak_ptr<Connection> session);
  void Busy(Slot slot);

 private:
  std::mutex mutex_;
  std::list<std::weak_ptr<Connection>> idle_;
  std::atomic<std::size_t> open_{0};
  std::size_t max_ = 0;
};

}  // namespace

struct HttpServer::State {
  State(Routes& r, const ServerLimits& l, Metrics& m, AccessLog* log)
      : routes(r),
        limits(l),
        metrics(m),
        access_log(log),
        loops(MakeLoops(Threads(l))),
        acceptor(*loops[0]),
        dict_acceptor(*loops[0]),
        accept_pause(*loops[0]),
        signals(*loops[0], SIGINT, SIGTERM, SIGHUP),
        stop_timer(*loops[0]) {}

  static int Threads(const ServerLimits& l) {
    if (l.threads > 0) return l.threads;
    return std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1,
                      16);
  }
  // An event loop for each thread, run by it alone: a connection stays on
  // its loop, and no loop wakes another thread. One loop shared by all
  // threads spent a third of the time handing them its events.
  static std::vector<std::unique_ptr<net::io_context>> MakeLoops(int n) {
    std::vector<std::unique_ptr<net::io_context>> loops;
    for (int i = 0; i < n; ++i)
      loops.push_back(std::make_unique<net::io_context>(1));
    return loops;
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

  Routes& routes;
  const ServerLimits limits;
  Metrics& metrics;
  AccessLog* const access_log;  // null when requests are not logged
  // Before the event loops, so that the sessions they still hold when they
  // go find it there.
  Connections connections;
  std::vector<std::unique_ptr<net::io_context>> loops;
  std::size_t next_loop = 0;  // taken on the first loop only
  tcp::acceptor acceptor;
  tcp::acceptor dict_acceptor;  // open when DICT is served
  DictService* dict = nullptr;
  net::steady_timer accept_pause;
  net::signal_set signals;
  net::steady_timer stop_timer;
  std::function<void()> on_hangup;
  // Set once a stop begins: every answer then is its connection's last.
  std::atomic<bool> stopping{false};
};

namespace {

using State = HttpServer::State;

// A connection of either protocol: its socket, its deadline, its place
// among those waiting. Its handlers run on the thread of its event loop;
// another thread may close it to make room.
class Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(tcp::socket socket, State& state)
      : socket_(std::move(socket)),
        deadline_(socket_.get_executor()),
        state_(state) {
    state_.connections.Opened();
  }
  virtual ~Connection() {
    if (idle_) state_.connections.Busy(slot_);
    state_.connections.Closed();
  }
  tcp::socket::executor_type executor() { return socket_.get_executor(); }
  // Closes it, on its own loop.
  void Evict() {
    net::post(socket_.get_executor(),
              [self = shared_from_this()] { self->Close(); });
  }

 protected:
  // Closes it `after` from now unless the deadline is set again first; a
  // limit that closes it is counted.
  void SetDeadline(std::chrono::milliseconds after,
                   std::optional<Limit> limit = std::nullopt) {
    deadline_.expires_after(after);
    deadline_.async_wait(
        [self = shared_from_this(), limit](beast::error_code ec) {
          if (ec == net::error::operation_aborted) return;
          if (limit) self->state_.metrics.Closed(*limit);
          self->Close();
        });
  }
  void Close() {
    beast::error_code ec;
    socket_.close(ec);
    deadline_.cancel();
  }
  // It waits for a request, and may be closed to make room; or it is busy.
  void Idle() {
    slot_ = state_.connections.Idle(weak_from_this());
    idle_ = true;
  }
  void Busy() {
    if (!idle_) return;
    state_.connections.Busy(slot_);
    idle_ = false;
  }

  // Says no more, and drops what the client still sends for a little
  // while before it closes: a close with unread bytes would reset the
  // connection, and the client could lose the last reply. Holds no buffer
  // while it waits.
  void Linger() {
    beast::error_code ec;
    socket_.shutdown(tcp::socket::shutdown_send, ec);
    if (!ec) socket_.non_blocking(true, ec);
    if (ec) return Close();
    SetDeadline(kLingerTime);
    Drain();
  }

  tcp::socket socket_;
  net::steady_timer deadline_;
  State& state_;

 private:
  void Drain() {
    socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this()](
                                                   beast::error_code ec) {
      char chunk[4096];
      std::size_t n = 0;
      if (!ec) n = self->socket_.read_some(net::buffer(chunk), ec);
      if (ec == net::error::would_block) return self->Drain();
      if (ec || n == 0 || (self->lingered_ += n) >= kLingerBytes)
        return self->Close();
      self->Drain();
    });
  }

  std::size_t lingered_ = 0;
  bool idle_ = false;
  Connections::Slot slot_;
};

// One connection: it waits for a request, reads its line and headers,
// answers, and waits again or closes. Its handlers run on the thread of its
// event loop.
class Session : public Connection {
  // A request's header is read first; its body only when it is a text, up
  // to the body limit.
  using Request = http::request<http::string_body>;

 public:
  Session(tcp::socket socket, State& state)
      : Connection(std::move(socket), state), buffer_(kMaxHeaderBytes + 1024) {}

  void Start() {
    if (state_.access_log != nullptr) {
      beast::error_code ec;
      client_ = socket_.remote_endpoint(ec).address().to_string();
    }
    WaitForRequest(state_.limits.request_timeout);
  }

 private:
  std::shared_ptr<Session> Self() {
    return std::static_pointer_cast<Session>(shared_from_this());
  }

  // Waits, holding no buffer, until the next request begins, at most
  // `wait`; a request whose bytes are here already is read at once.
  void WaitForRequest(std::chrono::milliseconds wait) {
    if (buffer_.size() > 0) return ReadRequest();
    buffer_.shrink_to_fit();
    // Between requests the idle limit; before the first, the request's.
    SetDeadline(wait, served_ ? Limit::kIdle : Limit::kRequestTimeout);
    Idle();
    socket_.async_wait(tcp::socket::wait_read,
                       [self = Self()](beast::error_code ec) {
                         self->Busy();
                         if (ec) return self->Close();
                         self->ReadRequest();
                       });
  }

  void ReadRequest() {
    SetDeadline(state_.limits.request_timeout, Limit::kRequestTimeout);
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    parser_->body_limit(kMaxTextBytes);
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = Self()](beast::error_code ec, std::size_t) {
                              self->OnHeader(ec);
                            });
  }

  void OnHeader(beast::error_code ec) {
    started_ = std::chrono::steady_clock::now();
    route_ = Route::kOther;
    request_line_.clear();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      state_.metrics.Closed(Limit::kHeaderSize);
      return Refuse(ErrorReply(431,
                               "the request line and headers are larger "
                               "than 8 KiB"));
    }
    if (ec == http::error::body_limit) {
      // A Content-Length past what any body here may be, seen in the header.
      const auto target = parser_->get().target();
      route_ = RouteOf(std::string_view(target.data(), target.size())
                           .substr(0, target.find('?')));
      return Refuse(route_ == Route::kText
                        ? TextTooLarge()
                        : ErrorReply(400, "a request here has no body"));
    }
    if (ec == http::error::end_of_stream || ec == net::error::eof ||
        ec == net::error::operation_aborted || ec == beast::error::timeout ||
        ec == net::error::connection_reset)
      return Close();
    if (ec)
      return Refuse(
          ErrorReply(400, "the request is not one this server understands"));
    const Request& req = parser_->get();
    // What a body would say is never read: a Transfer-Encoding, of a body
    // or of nothing, could hide a second request in it.
    if (req.find(http::field::transfer_encoding) != req.end())
      return Refuse(ErrorReply(400, "a request here has no body"));
    if (std::optional<Reply> bad = CheckHostOf(req)) return Refuse(*bad);
    const auto method = req.method_string();
    const auto target = req.target();
    const std::string_view path(target.data(), target.size());
    route_ = RouteOf(path.substr(0, path.find('?')));
    if (state_.access_log != nullptr) Remember(req);
    if (req.method() == http::verb::post && route_ == Route::kText)
      return ReadText();
    Reply reply =
        state_.routes.Answer(std::string_view(method.data(), method.size()),
                             std::string_view(target.data(), target.size()));
    Finish(std::move(reply), req, parser_->is_done());
  }

  static Reply TextTooLarge() {
    return ErrorReply(413,
                      "the text is larger than 8 KiB: send at most 2000 "
                      "characters at a time");
  }

  // The body of a text to read, as long as its Content-Length says and no
  // longer than a text may be; then its answer.
  void ReadText() {
    const Request& req = parser_->get();
    // The parser has checked the length already; read here from the field
    // itself, which it has made sure is one number.
    const auto field = req[http::field::content_length];
    long length = 0;
    if (field.empty())
      return Refuse(ErrorReply(411,
                               "a text is sent with its length "
                               "(Content-Length)"));
    if (!base::ParseNumber(std::string_view(field.data(), field.size()), 0,
                           static_cast<long>(kMaxTextBytes), &length))
      return Refuse(TextTooLarge());
    const bool waits = beast::iequals(req[http::field::expect], "100-continue");
    if (waits) {
      // The client waits to hear that the body is welcome.
      static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
      return net::async_write(
          socket_, net::buffer(kContinue, sizeof kContinue - 1),
          [self = Self()](beast::error_code ec, std::size_t) {
            if (ec) return self->Close();
            self->ReadTextBody();
          });
    }
    ReadTextBody();
  }
  void ReadTextBody() {
    http::async_read(socket_, buffer_, *parser_,
                     [self = Self()](beast::error_code ec, std::size_t) {
                       self->OnText(ec);
                     });
  }
  void OnText(beast::error_code ec) {
    if (ec == beast::error::timeout || ec == net::error::operation_aborted ||
        ec == http::error::end_of_stream || ec == net::error::eof ||
        ec == net::error::connection_reset)
      return Close();
    if (ec)
      return Refuse(ErrorReply(400, "the text did not arrive as sent"));
    Finish(state_.routes.Text(parser_->get().body()), parser_->get(), true);
  }

  // Sends `reply` to `req`, which was read `whole` or had a body left
  // unread.
  void Finish(Reply reply, const Request& req, bool whole) {
    // A cache that holds this answer already hears so, and no more.
    const auto none_match = req[http::field::if_none_match];
    if (reply.status == 200 && !reply.etag.empty() && !none_match.empty() &&
        NoneMatchHolds(std::string_view(none_match.data(), none_match.size()),
                       reply.etag)) {
      reply.status = 304;
      reply.body.clear();
      reply.shared_body.reset();
    }
    // A body is read for a text alone: a request that has another, or of a
    // method not served, is the connection's last.
    if (!whole && reply.status != 405)
      reply = ErrorReply(400, "a request here has no body");
    const bool keep_alive = whole && reply.status != 405 && req.keep_alive() &&
                            !state_.stopping.load(std::memory_order_relaxed);
    Send(std::move(reply), req.method() == http::verb::head, keep_alive,
         req.version());
  }

  // The answer to a request whose Host is missing, doubled, no host or one
  // this server does not answer for; nothing when it is good.
  std::optional<Reply> CheckHostOf(const Request& req) {
    const auto [first, end] = req.equal_range(http::field::host);
    if (first == end) {
      if (req.version() < 11) return std::nullopt;
      return ErrorReply(400, "a request of HTTP/1.1 names its host (Host)");
    }
    if (std::next(first) != end)
      return ErrorReply(400, "a request names its host once (Host)");
    const auto value = first->value();
    switch (CheckHost(std::string_view(value.data(), value.size()),
                      state_.limits.host)) {
      case HostVerdict::kGood:
        return std::nullopt;
      case HostVerdict::kMalformed:
        return ErrorReply(400, "the request's Host is no host name");
      case HostVerdict::kNotHere:
        break;
    }
    return ErrorReply(421,
                      "this server answers for localhost only; start it "
                      "with --allow-host NAME to answer for NAME");
  }

  // What the access log says of a request.
  void Remember(const Request& req) {
    const auto method = req.method_string();
    const auto target = req.target();
    request_line_.assign(method.data(), method.size());
    request_line_ += ' ';
    request_line_.append(target.data(), target.size());
    request_line_ += " HTTP/" + std::to_string(req.version() / 10) + "." +
                     std::to_string(req.version() % 10);
    const auto referer = req[http::field::referer];
    const auto agent = req[http::field::user_agent];
    referer_.assign(referer.data(), referer.size());
    user_agent_.assign(agent.data(), agent.size());
  }

  // An answer to a request that cannot go on: then the connection closes.
  void Refuse(Reply reply) { Send(std::move(reply), false, false, 11); }

  void Send(Reply reply, bool head, bool keep_alive, unsigned version) {
    res_ = {};
    res_.version(version);
    res_.result(static_cast<http::status>(reply.status));
    res_.set(http::field::content_type, reply.content_type);
    res_.set(http::field::cache_control, reply.cache_control);
    if (!reply.etag.empty()) res_.set(http::field::etag, reply.etag);
    if (reply.allow != nullptr) res_.set(http::field::allow, reply.allow);
    res_.set("X-Content-Type-Options", "nosniff");
    res_.set("Content-Security-Policy",
             "default-src 'self'; frame-ancestors 'none'");
    res_.set("X-Frame-Options", "DENY");
    res_.set("Referrer-Policy", "no-referrer");
    res_.keep_alive(keep_alive);
    // A large file the routes keep (the font) is sent from where it is
    // kept, not copied for each request.
    body_ = std::move(reply.body);
    shared_body_ = std::move(reply.shared_body);
    const std::string& bytes = shared_body_ != nullptr ? *shared_body_ : body_;
    res_.body() = {bytes.data(), bytes.size()};
    res_.prepare_payload();
    if (head) {
      const std::size_t length = res_.body().size();
      res_.body() = {};
      res_.content_length(length);
    }
    Told(reply.status, res_.body().size());
    served_ = true;
    SetDeadline(state_.limits.request_timeout, Limit::kRequestTimeout);
    http::async_write(
        socket_, res_,
        [self = Self(), keep_alive](beast::error_code ec, std::size_t) {
          if (ec) return self->Close();
          if (keep_alive)
            return self->WaitForRequest(self->state_.limits.idle_timeout);
          self->buffer_.clear();
          self->Linger();
        });
  }

  // Counts the reply, and logs it.
  void Told(int status, std::size_t bytes) {
    state_.metrics.Request(route_, status,
                           std::chrono::duration<double>(
                               std::chrono::steady_clock::now() - started_)
                               .count());
    if (state_.access_log != nullptr)
      state_.access_log->Write(
          {client_, request_line_, status, bytes, referer_, user_agent_});
  }

  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  http::response<http::span_body<const char>> res_;
  std::string body_;  // what res_ sends, unless
  std::shared_ptr<const std::string> shared_body_;  // this
  bool served_ = false;  // a request was answered
  // What a request's count and log line say of it.
  std::chrono::steady_clock::time_point started_;
  Route route_ = Route::kOther;
  std::string client_, request_line_, referer_, user_agent_;
};

// A DICT connection: the greeting, then a command line at a time, each
// answered before the next is read. It holds no buffer while it waits.
class DictSession : public Connection {
 public:
  DictSession(tcp::socket socket, State& state)
      : Connection(std::move(socket), state) {
    beast::error_code ec;
    socket_.non_blocking(true, ec);
  }

  void Start() { Send({state_.dict->Banner(), false}); }

 private:
  std::shared_ptr<DictSession> Self() {
    return std::static_pointer_cast<DictSession>(shared_from_this());
  }

  // Answers the command line the bytes read hold, or reads more: a line
  // begun must end within the request timeout, and between lines the
  // connection may idle for the idle timeout.
  void Next() {
    const std::size_t lf = pending_.find('\n');
    if (lf != std::string::npos || pending_.size() >= kMaxDictLine) {
      if (lf == std::string::npos || lf + 1 > kMaxDictLine) {
        state_.metrics.Closed(Limit::kHeaderSize);
        state_.metrics.DictCommand("too long", 500);
        return Send(DictService::TooLong());
      }
      std::string_view line(pending_.data(), lf);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      DictReply reply = state_.dict->Answer(line, &connection_);
      state_.metrics.DictCommand(line.substr(0, line.find_first_of(" \t")),
                                 std::atoi(reply.text.c_str()));
      pending_.erase(0, lf + 1);
      if (state_.stopping.load(std::memory_order_relaxed)) reply.close = true;
      return Send(std::move(reply));
    }
    const bool waiting = pending_.empty();
    if (waiting) {
      SetDeadline(state_.limits.idle_timeout, Limit::kIdle);
      pending_.shrink_to_fit();
      Idle();
    } else {
      SetDeadline(state_.limits.request_timeout, Limit::kRequestTimeout);
    }
    socket_.async_wait(tcp::socket::wait_read,
                       [self = Self()](beast::error_code ec) {
                         self->Busy();
                         if (ec) return self->Close();
                         self->ReadSome();
                       });
  }

  void ReadSome() {
    char chunk[4096];
    beast::error_code ec;
    const std::size_t n = socket_.read_some(net::buffer(chunk), ec);
    if (ec == net::error::would_block) return Next();
    if (ec || n == 0) return Close();
    pending_.append(chunk, n);
    Next();
  }

  void Send(DictReply reply) {
    out_ = std::move(reply.text);
    SetDeadline(state_.limits.request_timeout, Limit::kRequestTimeout);
    net::async_write(socket_, net::buffer(out_),
                     [self = Self(), close = reply.close](beast::error_code ec,
                                                          std::size_t) {
                       if (ec) return self->Close();
                       self->out_.clear();
                       self->out_.shrink_to_fit();
                       if (close) {
                         self->pending_.clear();
                         return self->Linger();
                       }
                       self->Next();
                     });
  }

  std::string pending_;  // read, not yet answered
  std::string out_;
  DictConnection connection_;
};

bool Connections::Admit() {
  if (open() < max_) return true;
  return EvictOldest();
}

bool Connections::EvictOldest() {
  std::shared_ptr<Connection> oldest;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An entry whose session is going, or was chosen already, stays until
    // its session takes it out.
    for (std::weak_ptr<Connection>& entry : idle_) {
      oldest = entry.lock();
      entry.reset();
      if (oldest != nullptr) break;
    }
  }
  if (oldest == nullptr) return false;
  oldest->Evict();
  return true;
}

Connections::Slot Connections::Idle(std::weak_ptr<Connection> session) {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_.insert(idle_.end(), std::move(session));
}

void Connections::Busy(Slot slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.erase(slot);
}

}  // namespace

template <typename Make>
void HttpServer::State::Accept(tcp::acceptor& on, Make make) {
  on.async_accept(
      NextLoop(), [this, &on, make](beast::error_code ec, tcp::socket socket) {
        if (ec == net::error::operation_aborted) return;  // stopping
        if (!ec) {
          beast::error_code e;
          socket.set_option(tcp::no_delay(true), e);
          if (connections.open() >= connections.max())
            metrics.Closed(Limit::kCap);
          if (connections.Admit()) {
            // Begun on its own loop.
            auto session = make(std::move(socket));
            net::post(session->executor(), [session] { session->Start(); });
          }
        } else if (ec == net::error::no_descriptors || ec.value() == ENFILE) {
          // Out of descriptors: make room, and try again in a moment
          // rather than at once, which would spin.
          connections.EvictOldest();
          accept_pause.expires_after(kAcceptPause);
          accept_pause.async_wait([this, &on, make](beast::error_code e) {
            if (!e) Accept(on, make);
          });
          return;
        }
        Accept(on, make);
      });
}

void HttpServer::State::AcceptAll() {
  Accept(acceptor, [this](tcp::socket socket) {
    return std::make_shared<Session>(std::move(socket), *this);
  });
  if (dict != nullptr)
    Accept(dict_acceptor, [this](tcp::socket socket) {
      return std::make_shared<DictSession>(std::move(socket), *this);
    });
}

HttpServer::HttpServer(Routes& routes, const ServerLimits& limits,
                       Metrics& metrics, AccessLog* access_log)
    : state_(std::make_unique<State>(routes, limits, metrics, access_log)) {}

HttpServer::~HttpServer() = default;

std::size_t HttpServer::max_connections() const {
  return state_->connections.max();
}

std::size_t HttpServer::open_connections() const {
  return state_->connections.open();
}

base::Status HttpServer::Listen(const ListenOn& on, Bound* bound) {
  // Every connection is a descriptor.
  std::size_t max = state_->limits.max_connections;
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
  state_->connections.set_max(max);
  return Open(state_->acceptor, on, bound);
}

base::Status HttpServer::ListenDict(const ListenOn& on, DictService& dict,
                                    Bound* bound) {
  state_->dict = &dict;
  return Open(state_->dict_acceptor, on, bound);
}

template <typename Acceptor>
base::Status HttpServer::Open(Acceptor& a, const ListenOn& on, Bound* bound) {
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
    tcp::resolver resolver(*state_->loops[0]);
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

void HttpServer::State::WaitForSignal() {
  signals.async_wait([this](beast::error_code ec, int signal) {
    if (ec) return;
    if (signal != SIGHUP) return BeginStop();
    if (on_hangup) on_hangup();
    WaitForSignal();
  });
}

void HttpServer::State::BeginStop() {
  stopping.store(true, std::memory_order_relaxed);
  beast::error_code ec;
  acceptor.close(ec);
  dict_acceptor.close(ec);
  accept_pause.cancel();
  connections.EvictIdle();
  AwaitLastConnection(std::chrono::steady_clock::now() + limits.stop_grace);
}

// Polled rather than told: a session ends on the thread of its own loop.
void HttpServer::State::AwaitLastConnection(
    std::chrono::steady_clock::time_point until) {
  if (connections.open() == 0 || std::chrono::steady_clock::now() >= until)
    return Stop();
  // A connection whose request began before the stop may fall idle after
  // its answer only to be closed then: close those that did.
  connections.EvictIdle();
  stop_timer.expires_after(std::chrono::milliseconds(10));
  stop_timer.async_wait([this, until](beast::error_code ec) {
    if (!ec) AwaitLastConnection(until);
  });
}

void HttpServer::Run(std::function<void()> on_hangup) {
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

}  // namespace serve

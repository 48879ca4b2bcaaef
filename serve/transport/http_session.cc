#include "serve/transport/http_session.h"

#include <linux/sockios.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "serve/http/exchange.h"

namespace serve {

namespace {

// The least rate a client must read a reply at, over a request timeout,
// for it to go on: a download of the font on a slow line goes on; a client
// that reads nothing does not hold the connection.
constexpr std::size_t kLeastBytesPerSecond = 64 * 1024;
// How often a last reply's delivery is looked at before the close.
constexpr auto kDeliveryPoll = std::chrono::milliseconds(20);

std::string_view View(beast::string_view s) { return {s.data(), s.size()}; }
beast::string_view Beast(std::string_view s) { return {s.data(), s.size()}; }

class HttpSession : public Connection {
  // A request's header is read first; its body only when the exchange
  // asks for it.
  using Message = http::request<http::string_body>;

 public:
  HttpSession(tcp::socket socket, Shared& shared)
      : Connection(std::move(socket), shared),
        buffer_(kMaxHeaderBytes + 1024) {}

  void Start() override {
    if (shared_.access_log != nullptr) {
      beast::error_code ec;
      client_ = socket_.remote_endpoint(ec).address().to_string();
    }
    WaitForRequest(shared_.limits.request_timeout);
  }

 private:
  std::shared_ptr<HttpSession> Self() {
    return std::static_pointer_cast<HttpSession>(shared_from_this());
  }

  // Waits, holding no buffer, until the next request begins, at most
  // `wait`; a request whose bytes are here already is read at once.
  void WaitForRequest(std::chrono::milliseconds wait) {
    if (buffer_.size() > 0) return ReadRequest();
    buffer_.shrink_to_fit();
    // Between requests the idle limit; before the first, the request's.
    // While the reply before is still on its way, the least rate watches
    // it, and the idle limit begins once it has arrived.
    if (!draining_)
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
    draining_ = false;
    SetDeadline(shared_.limits.request_timeout, Limit::kRequestTimeout);
    parser_.emplace();
    parser_->header_limit(kMaxHeaderBytes);
    // The exchange weighs a body's length; the parser only reads it.
    parser_->body_limit(std::numeric_limits<std::uint64_t>::max());
    http::async_read_header(socket_, buffer_, *parser_,
                            [self = Self()](beast::error_code ec, std::size_t) {
                              self->OnHeader(ec);
                            });
  }

  static bool Gone(beast::error_code ec) {
    return ec == http::error::end_of_stream || ec == net::error::eof ||
           ec == net::error::operation_aborted || ec == beast::error::timeout ||
           ec == net::error::connection_reset;
  }

  void OnHeader(beast::error_code ec) {
    started_ = std::chrono::steady_clock::now();
    route_ = Route::kOther;
    request_line_.clear();
    if (ec == http::error::header_limit || ec == http::error::buffer_overflow) {
      shared_.metrics.Closed(Limit::kHeaderSize);
      return Refuse(HeaderTooLarge());
    }
    if (Gone(ec)) return Close();
    if (ec) return Refuse(NotUnderstood());
    const Message& m = parser_->get();
    request_ = {};
    request_.method = View(m.method_string());
    request_.target = View(m.target());
    request_.version = m.version();
    for (const auto& f : m)
      request_.fields.emplace_back(View(f.name_string()), View(f.value()));
    request_.body_unread = !parser_->is_done();
    if (shared_.access_log != nullptr) Remember();
    const Admission a = shared_.http.Admit(request_);
    route_ = a.route;
    if (a.refusal) return Refuse(*a.refusal);
    if (a.body_bytes == 0) return Answer();
    ReadBody();
  }

  // The body the exchange asked for. The client that waits to hear that
  // it is welcome hears so; HTTP/1.0 knows no such reply.
  void ReadBody() {
    request_.body_unread = false;
    const bool waits =
        request_.version >= 11 &&
        beast::iequals(Beast(request_.Field("Expect")), "100-continue");
    if (!waits) return ReadBodyBytes();
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    net::async_write(socket_, net::buffer(kContinue, sizeof kContinue - 1),
                     [self = Self()](beast::error_code ec, std::size_t) {
                       if (ec) return self->Close();
                       self->ReadBodyBytes();
                     });
  }

  void ReadBodyBytes() {
    http::async_read(socket_, buffer_, *parser_,
                     [self = Self()](beast::error_code ec, std::size_t) {
                       if (Gone(ec)) return self->Close();
                       if (ec)
                         return self->Refuse(ErrorReply(
                             400, "the text did not arrive as sent"));
                       self->request_.body = self->parser_->get().body();
                       self->Answer();
                     });
  }

  // Answers on the event loop what costs it nothing, and the rest on the
  // workers: the connection reads nothing more until the reply is sent.
  void Answer() {
    if (route_ != Route::kLookup && route_ != Route::kKanji &&
        route_ != Route::kText && route_ != Route::kHandwriting)
      return SendResponse(shared_.http.Respond(request_));
    // The work has a budget of its own; no deadline runs while it is done.
    deadline_.cancel();
    // A drawing's recognition takes milliseconds of the processor: heavy.
    const auto lane = route_ == Route::kText || route_ == Route::kHandwriting
                          ? WorkerPool::Lane::kHeavy
                          : WorkerPool::Lane::kLight;
    shared_.workers->Run(lane, [self = Self()] {
      Response r = self->shared_.http.Respond(self->request_);
      net::post(self->executor(), [self, r = std::move(r)]() mutable {
        self->SendResponse(std::move(r));
      });
    });
  }

  void SendResponse(Response r) {
    route_ = r.route;
    const bool keep_alive = !r.last && parser_->get().keep_alive() &&
                            !shared_.stopping.load(std::memory_order_relaxed);
    Send(std::move(r.reply), request_.method == "HEAD", keep_alive,
         request_.version);
  }

  // What the access log says of a request.
  void Remember() {
    request_line_.assign(request_.method);
    request_line_ += ' ';
    request_line_.append(request_.target);
    request_line_ += " HTTP/" + std::to_string(request_.version / 10) + "." +
                     std::to_string(request_.version % 10);
    referer_.assign(request_.Field("Referer"));
    user_agent_.assign(request_.Field("User-Agent"));
  }

  // An answer to a request that cannot go on: then the connection closes.
  void Refuse(Reply reply) { Send(std::move(reply), false, false, 11); }

  // Counts the reply, and sends it: as fast as the client reads it, and
  // closed only when, for a request timeout, it reads less than
  // kLeastBytesPerSecond.
  void Send(Reply reply, bool head, bool keep_alive, unsigned version);
  void BeginWindow();
  void WriteSome(bool keep_alive);
  // Waits until the client has the whole of the connection's last reply
  // (the least rate still watched), then lingers.
  void AwaitDelivery();
  // The bytes of the reply that have left the socket's queue.
  std::size_t Delivered();
  // Logs the reply, of which `sent` bytes were sent.
  void Logged(std::size_t sent);

  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  Request request_;  // views of parser_'s message
  http::response<http::span_body<const char>> res_;
  std::optional<http::response_serializer<http::span_body<const char>>>
      serializer_;
  // Bytes sent on the connection, of them before res_, and of res_'s
  // header.
  std::size_t sent_ = 0, reply_begin_ = 0, header_bytes_ = 0;
  // The reply before is still on its way while the next request is
  // awaited.
  bool draining_ = false;
  std::size_t window_start_ = 0;  // Delivered() when the window began
  int status_ = 0;
  net::steady_timer poll_{socket_.get_executor()};
  std::string body_;                                // what res_ sends, unless
  std::shared_ptr<const std::string> shared_body_;  // this
  bool served_ = false;                             // a request was answered
  // What a request's count and log line say of it.
  std::chrono::steady_clock::time_point started_;
  Route route_ = Route::kOther;
  std::string client_, request_line_, referer_, user_agent_;
};

void HttpSession::Send(Reply reply, bool head, bool keep_alive,
                       unsigned version) {
  res_ = {};
  res_.version(version);
  res_.result(static_cast<http::status>(reply.status));
  res_.set(http::field::content_type, reply.content_type);
  res_.set(http::field::cache_control, reply.cache_control);
  if (!reply.etag.empty()) res_.set(http::field::etag, reply.etag);
  if (reply.allow != nullptr) res_.set(http::field::allow, reply.allow);
  for (const auto& [name, value] : reply.fields)
    res_.set(Beast(name), Beast(value));
  res_.keep_alive(keep_alive);
  // A large file the routes keep (the font) is sent from where it is
  // kept, not copied for each request.
  body_ = std::move(reply.body);
  shared_body_ = std::move(reply.shared_body);
  const std::string& all = shared_body_ != nullptr ? *shared_body_ : body_;
  const std::string_view bytes = std::string_view(all).substr(
      std::min(reply.from, all.size()), reply.length);
  res_.body() = {bytes.data(), bytes.size()};
  if (reply.status != 304) res_.prepare_payload();
  // A 304 has no body, and says no length: only the 200's could be said.
  if (head && reply.status != 304) {
    const std::size_t length = res_.body().size();
    res_.body() = {};
    res_.content_length(length);
  }
  shared_.metrics.Request(
      route_, reply.status,
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_)
          .count());
  status_ = reply.status;
  served_ = true;
  header_bytes_ = 0;
  if (shared_.access_log != nullptr) {
    std::ostringstream header;
    header << res_.base();
    header_bytes_ = header.str().size();
  }
  reply_begin_ = sent_;
  serializer_.emplace(res_);
  BeginWindow();
  WriteSome(keep_alive);
}

std::size_t HttpSession::Delivered() {
  // The bytes still in the socket's queue have not reached the client.
  int queued = 0;
  if (::ioctl(socket_.native_handle(), SIOCOUTQ, &queued) != 0 || queued < 0)
    queued = 0;
  const auto q = static_cast<std::size_t>(queued);
  return sent_ > q ? sent_ - q : 0;
}

void HttpSession::BeginWindow() {
  window_start_ = Delivered();
  deadline_.expires_after(shared_.limits.request_timeout);
  deadline_.async_wait([self = Self()](beast::error_code ec) {
    if (ec == net::error::operation_aborted) return;
    // A reply goes on while the client reads it at the least rate.
    const double seconds =
        std::chrono::duration<double>(self->shared_.limits.request_timeout)
            .count();
    if (static_cast<double>(self->Delivered() - self->window_start_) >=
        seconds * static_cast<double>(kLeastBytesPerSecond)) {
      if (!self->draining_ || self->Delivered() < self->sent_)
        return self->BeginWindow();
      // Arrived whole: the connection idles from now.
      self->draining_ = false;
      return self->SetDeadline(self->shared_.limits.idle_timeout, Limit::kIdle);
    }
    self->shared_.metrics.Closed(Limit::kRequestTimeout);
    if (!self->draining_) self->Logged(self->Delivered());
    self->Close();
  });
}

void HttpSession::WriteSome(bool keep_alive) {
  http::async_write_some(
      socket_, *serializer_,
      [self = Self(), keep_alive](beast::error_code ec, std::size_t n) {
        self->sent_ += n;
        if (!ec && !self->serializer_->is_done())
          return self->WriteSome(keep_alive);
        self->serializer_.reset();
        if (ec) {
          if (ec != net::error::operation_aborted)
            self->Logged(self->Delivered());
          return self->Close();
        }
        // A connection that stays open loses nothing still queued: the
        // next request is awaited at once. The last reply is delivered
        // before the close.
        if (!keep_alive) return self->AwaitDelivery();
        self->Logged(self->sent_);
        self->draining_ = self->Delivered() < self->sent_;
        self->WaitForRequest(self->shared_.limits.idle_timeout);
      });
}

void HttpSession::AwaitDelivery() {
  if (!socket_.is_open()) return;  // cut, for reading too slowly
  // Closed with bytes still queued, the socket would lose them.
  if (Delivered() < sent_) {
    poll_.expires_after(kDeliveryPoll);
    poll_.async_wait([self = Self()](beast::error_code ec) {
      if (!ec) self->AwaitDelivery();
    });
    return;
  }
  Logged(sent_);
  buffer_.clear();
  Linger();
}

void HttpSession::Logged(std::size_t sent) {
  if (shared_.access_log == nullptr) return;
  const std::size_t of_reply = sent - std::min(sent, reply_begin_);
  const std::size_t body =
      of_reply > header_bytes_ ? of_reply - header_bytes_ : 0;
  if (!shared_.access_log->Write(
          {client_, request_line_, status_, body, referer_, user_agent_}))
    shared_.metrics.LogLineDropped();
}

}  // namespace

std::shared_ptr<Connection> MakeHttpSession(tcp::socket socket,
                                            Shared& shared) {
  return std::make_shared<HttpSession>(std::move(socket), shared);
}

}  // namespace serve

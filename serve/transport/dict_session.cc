#include "serve/transport/dict_session.h"

#include <string>
#include <string_view>
#include <utility>

#include "serve/dict.h"

namespace serve {

namespace {

class DictSession : public Connection {
 public:
  DictSession(tcp::socket socket, Shared& shared)
      : Connection(std::move(socket), shared) {
    beast::error_code ec;
    socket_.non_blocking(true, ec);
  }

  void Start() override { Send({shared_.dict->Banner(), false}); }

 private:
  std::shared_ptr<DictSession> Self() {
    return std::static_pointer_cast<DictSession>(shared_from_this());
  }

  // Answers the command line the bytes read hold, or reads more.
  void Next() {
    const std::size_t lf = pending_.find('\n');
    if (lf != std::string::npos || pending_.size() >= kMaxDictLine) {
      if (lf == std::string::npos || lf + 1 > kMaxDictLine) {
        shared_.metrics.Closed(Limit::kHeaderSize);
        DictReply reply = DictService::TooLong();
        shared_.metrics.DictCommand("too long", reply.status);
        return Send(std::move(reply));
      }
      std::string_view line(pending_.data(), lf);
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      DictReply reply = shared_.dict->Answer(line, &connection_);
      shared_.metrics.DictCommand(line.substr(0, line.find_first_of(" \t")),
                                  reply.status);
      pending_.erase(0, lf + 1);
      if (shared_.stopping.load(std::memory_order_relaxed)) reply.close = true;
      return Send(std::move(reply));
    }
    const bool waiting = pending_.empty();
    if (waiting) {
      SetDeadline(shared_.limits.idle_timeout, Limit::kIdle);
      pending_.shrink_to_fit();
      Idle();
    } else {
      SetDeadline(shared_.limits.request_timeout, Limit::kRequestTimeout);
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
    SetDeadline(shared_.limits.request_timeout, Limit::kRequestTimeout);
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

}  // namespace

std::shared_ptr<Connection> MakeDictSession(tcp::socket socket,
                                            Shared& shared) {
  return std::make_shared<DictSession>(std::move(socket), shared);
}

}  // namespace serve

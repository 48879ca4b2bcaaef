#include "serve/transport/dict_session.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "serve/dict/dict.h"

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
    const std::string_view line(pending_.data(), std::min(lf, pending_.size()));
    if (lf == std::string::npos ? !LineFits(line, 0) : !LineFits(line, 1)) {
      shared_.metrics.Closed(Limit::kHeaderSize);
      DictReply reply = DictService::TooLong();
      shared_.metrics.DictCommand("too long", reply.status);
      return Send(std::move(reply));
    }
    if (lf != std::string::npos) return AnswerLine(lf);
    if (pending_.empty()) {
      line_begun_ = false;
      SetDeadline(shared_.limits.idle_timeout, Limit::kIdle);
      pending_.shrink_to_fit();
      Idle();
    } else if (!line_begun_) {
      // A line must be whole within the request timeout of its first
      // byte, however slowly the rest of it comes.
      line_begun_ = true;
      SetDeadline(shared_.limits.request_timeout, Limit::kRequestTimeout);
    }
    socket_.async_wait(tcp::socket::wait_read,
                       [self = Self()](beast::error_code ec) {
                         self->Busy();
                         if (ec) return self->Close();
                         self->ReadSome();
                       });
  }

  // Whether `line` and `end` more characters (its line feed) keep within
  // what a command line may be: kMaxDictLineCharacters, its CRLF included,
  // and kMaxDictLineOctets.
  static bool LineFits(std::string_view line, std::size_t end) {
    if (line.size() + end > kMaxDictLineOctets) return false;
    std::size_t characters = end;
    for (const char c : line)
      characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return characters <= kMaxDictLineCharacters;
  }

  // Answers the line that ends at `lf`, on the workers: nothing more is
  // read until its reply is sent.
  void AnswerLine(std::size_t lf) {
    line_begun_ = false;
    line_.assign(pending_, 0, lf);
    pending_.erase(0, lf + 1);
    if (!line_.empty() && line_.back() == '\r') line_.pop_back();
    if (line_.find('\r') != std::string::npos) {
      // As HTTP does: a CR ends a line only before its LF.
      DictReply reply{"500 syntax error, a CR stands alone in the line\r\n",
                      false, 500};
      shared_.metrics.DictCommand("other", reply.status);
      return Send(std::move(reply));
    }
    deadline_.cancel();
    shared_.workers->Run(WorkerPool::Lane::kHeavy, [self = Self()] {
      DictReply reply =
          self->shared_.dict->Answer(self->line_, &self->connection_);
      net::post(self->executor(), [self, reply = std::move(reply)]() mutable {
        self->Answered(std::move(reply));
      });
    });
  }

  void Answered(DictReply reply) {
    const std::string_view line = line_;
    shared_.metrics.DictCommand(line.substr(0, line.find_first_of(" \t")),
                                reply.status);
    if (shared_.stopping.load(std::memory_order_relaxed)) reply.close = true;
    Send(std::move(reply));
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

  std::string pending_;      // read, not yet answered
  std::string line_;         // the line at work
  bool line_begun_ = false;  // pending_ holds the start of a line
  std::string out_;
  DictConnection connection_;
};

}  // namespace

std::shared_ptr<Connection> MakeDictSession(tcp::socket socket,
                                            Shared& shared) {
  return std::make_shared<DictSession>(std::move(socket), shared);
}

}  // namespace serve

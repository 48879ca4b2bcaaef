#include "serve/transport/connection.h"

#include <utility>

namespace serve {

namespace {

// After an error reply, what the client still sends is read and dropped for
// a little while, so that the reply reaches it rather than a reset.
constexpr std::size_t kLingerBytes = 64 * 1024;
constexpr auto kLingerTime = std::chrono::seconds(1);

}  // namespace

bool Connections::Admit() {
  if (open() < max_) return true;
  return EvictOldest();
}

bool Connections::EvictOldest(bool spare_begun) {
  std::shared_ptr<Connection> oldest;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // An entry whose connection is going, or was chosen already, stays
    // until its connection takes it out.
    for (std::weak_ptr<Connection>& entry : idle_) {
      oldest = entry.lock();
      entry.reset();
      if (oldest != nullptr) break;
    }
  }
  if (oldest == nullptr) return false;
  oldest->Evict(spare_begun);
  return true;
}

Connections::Slot Connections::Idle(std::weak_ptr<Connection> connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  return idle_.insert(idle_.end(), std::move(connection));
}

void Connections::Busy(Slot slot) {
  std::lock_guard<std::mutex> lock(mutex_);
  idle_.erase(slot);
}

Connection::Connection(tcp::socket socket, Shared& shared)
    : socket_(std::move(socket)),
      deadline_(socket_.get_executor()),
      shared_(shared) {
  shared_.connections.Opened();
}

Connection::~Connection() {
  if (idle_) shared_.connections.Busy(slot_);
  shared_.connections.Closed();
}

void Connection::Evict(bool spare_begun) {
  net::post(socket_.get_executor(), [self = shared_from_this(), spare_begun] {
    // A stop spares a connection whose request has begun to arrive, or is
    // being read: it is under way, and answered.
    beast::error_code ec;
    if (spare_begun && (!self->idle_ || self->socket_.available(ec) > 0))
      return;
    self->Close();
  });
}

void Connection::SetDeadline(std::chrono::milliseconds after,
                             std::optional<Limit> limit) {
  deadline_.expires_after(after);
  deadline_.async_wait(
      [self = shared_from_this(), limit](beast::error_code ec) {
        if (ec == net::error::operation_aborted) return;
        if (limit) self->shared_.metrics.Closed(*limit);
        self->Close();
      });
}

void Connection::Close() {
  beast::error_code ec;
  socket_.close(ec);
  deadline_.cancel();
}

void Connection::Idle() {
  slot_ = shared_.connections.Idle(weak_from_this());
  idle_ = true;
}

void Connection::Busy() {
  if (!idle_) return;
  shared_.connections.Busy(slot_);
  idle_ = false;
}

void Connection::Linger() {
  beast::error_code ec;
  socket_.shutdown(tcp::socket::shutdown_send, ec);
  if (!ec) socket_.non_blocking(true, ec);
  if (ec) return Close();
  SetDeadline(kLingerTime);
  Drain();
}

void Connection::Drain() {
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

}  // namespace serve

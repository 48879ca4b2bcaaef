// What the server counts, for GET /metrics in the Prometheus text format:
// requests by route and status, how long they took, answers kept against
// answers made, connections open and closed by each limit, index reloads,
// DICT commands by status. Counting is a relaxed atomic add: it costs a
// look-up nothing it would notice. Safe on many threads.
#ifndef SERVE_METRICS_H_
#define SERVE_METRICS_H_

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace serve {

// The routes requests are counted by.
enum class Route {
  kPage,         // /, /page.css, /page.js, the stroke-order font
  kLookup,       // /api/lookup
  kKanji,        // /api/kanji
  kText,         // /api/text
  kHandwriting,  // /api/handwriting
  kHealth,       // /healthz
  kMetrics,      // /metrics
  kOther,        // anything else, and requests refused before a route
};
inline constexpr std::size_t kRoutes = 8;

// The limits a connection may be closed by.
enum class Limit {
  kHeaderSize,      // a request line and headers of more than 8 KiB
  kRequestTimeout,  // a request, or a DICT line, not whole in time
  kIdle,            // idle between requests for too long
  kCap,             // closed, or refused, to keep to the connection cap
};
inline constexpr std::size_t kLimits = 4;

class Metrics {
 public:
  void Request(Route route, int status, double seconds);
  void Answer(bool from_cache) {
    (from_cache ? cached_ : fresh_).fetch_add(1, std::memory_order_relaxed);
  }
  void Closed(Limit limit) {
    closed_[static_cast<std::size_t>(limit)].fetch_add(
        1, std::memory_order_relaxed);
  }
  // An access log line dropped, past the log's rate.
  void LogLineDropped() {
    log_dropped_.fetch_add(1, std::memory_order_relaxed);
  }
  // A DICT command, by its word (one of those DICT knows, else "other"),
  // and the status of its reply.
  void DictCommand(std::string_view command, int status);

  // The text of GET /metrics; `open` is the number of connections open,
  // `reloads` the number of times the index files were opened again.
  std::string Text(std::size_t open, std::uint64_t reloads) const;

 private:
  // Every status of 100 to 599 a column of its own, and one for any
  // other.
  static constexpr std::size_t kStatusColumns = 501;
  static std::size_t StatusColumn(int status);
  static std::string StatusLabel(std::size_t column);
  // Upper bounds of the latency histogram, in seconds; the last is +Inf.
  static constexpr std::array<double, 12> kBuckets = {
      0.0001, 0.00025, 0.0005, 0.001, 0.0025, 0.005,
      0.01,   0.025,   0.05,   0.1,   0.5,    1.0};

  std::array<std::array<std::atomic<std::uint64_t>, kStatusColumns>, kRoutes>
      requests_{};
  std::array<std::atomic<std::uint64_t>, kBuckets.size() + 1> latency_{};
  std::atomic<std::uint64_t> latency_sum_micros_{0};
  std::atomic<std::uint64_t> cached_{0}, fresh_{0};
  std::array<std::atomic<std::uint64_t>, kLimits> closed_{};
  std::atomic<std::uint64_t> log_dropped_{0};
  static constexpr std::array<const char*, 12> kDictCommands = {
      "define", "match", "show", "client",   "status",   "option",
      "help",   "quit",  "auth", "saslauth", "too long", "other"};
  std::array<std::array<std::atomic<std::uint64_t>, kStatusColumns>,
             kDictCommands.size()>
      dict_{};
};

}  // namespace serve

#endif  // SERVE_METRICS_H_

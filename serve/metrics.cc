/*
 * Counts what the server does in tables of atomics and writes them out as Prometheus text. Request
 * and DictCommand turn a status or a command word into an index and add to that cell; Text walks
 * the same tables and turns each index back into a label, so the two directions must agree.
 * Nothing locks: a text made while requests are being counted may hold one part of a request's
 * counts and not yet another. Open connections and reloads are not kept here but handed to Text by
 * its caller.
 */
#include "serve/metrics.h"

#include <algorithm>
#include <cstdio>

namespace serve {

namespace {

// In the order of Route, whose value is the index: kText is 3, "text". Raising kRoutes without
// adding a name would leave a null pointer to be printed.
constexpr const char* kRouteNames[kRoutes] = {
    "page",        "lookup",  "kanji",   "text",
    "handwriting", "healthz", "metrics", "other"};
// In the order of Limit, in the same way: kIdle is 2, "idle".
constexpr const char* kLimitNames[kLimits] = {"header_size", "request_timeout",
                                              "idle", "cap"};

// The array must not be empty, as its last place is the fallback.
template <typename Array, typename T>
std::size_t ColumnOf(const Array& all, const T& value) {
  const auto it = std::find(all.begin(), all.end(), value);
  // The last column takes what no other does.
  return it == all.end() ? all.size() - 1
                         : static_cast<std::size_t>(it - all.begin());
}

std::uint64_t Load(const std::atomic<std::uint64_t>& n) {
  return n.load(std::memory_order_relaxed);
}

// Appends one line made by the printf format.
template <typename... Values>
void Add(std::string* t, const char* format, Values... values) {
  // snprintf cuts a line that does not fit, its newline included, so formats and names must stay
  // well below 256 bytes. The compiler may not check the values against a format passed on like
  // this: keep their types in step by hand.
  char line[256];
  std::snprintf(line, sizeof line, format, values...);
  *t += line;
}

// Appends the counts of a table by row and status column, each that is
// not 0: `format` takes the row's name, the status's label and the count.
template <typename Names, typename Table, typename Label>
void AddByStatus(std::string* t, const char* format, const Names& names,
                 const Table& table, Label label) {
  // A table has 501 columns a row, nearly all unused, so zeros are left out. Each cell is loaded
  // once, so the number tested is the number written.
  for (std::size_t r = 0; r < table.size(); ++r)
    for (std::size_t c = 0; c < table[r].size(); ++c)
      if (const std::uint64_t n = Load(table[r][c]))
        Add(t, format, names[r], label(c).c_str(),
            static_cast<unsigned long long>(n));
}

// Appends the latency histogram: a bucket's count is of all below its
// bound, the last's of all.
template <typename Bounds, typename Buckets>
void AddLatency(std::string* t, const Bounds& bounds, const Buckets& buckets,
                const std::atomic<std::uint64_t>& sum_micros) {
  // Each bucket holds only its own requests, while the format wants running totals: 3 in the first
  // bucket and 2 in the second are written as 3 and 5.
  std::uint64_t count = 0;
  // There is one bucket more than there are bounds; the extra turn writes it as +Inf.
  for (std::size_t b = 0; b <= bounds.size(); ++b) {
    count += Load(buckets[b]);
    if (b < bounds.size()) {
      Add(t, "lookix_http_request_duration_seconds_bucket{le=\"%g\"} %llu\n",
          bounds[b], static_cast<unsigned long long>(count));
    } else {
      Add(t, "lookix_http_request_duration_seconds_bucket{le=\"+Inf\"} %llu\n",
          static_cast<unsigned long long>(count));
    }
  }
  Add(t, "lookix_http_request_duration_seconds_sum %.6f\n",
      static_cast<double>(Load(sum_micros)) / 1e6);
  // Uses the total already added up, so it equals the +Inf bucket even while requests are being
  // counted.
  Add(t, "lookix_http_request_duration_seconds_count %llu\n",
      static_cast<unsigned long long>(count));
}

}  // namespace

// With 501 columns the test lets through 100 to 599: 200 goes to column 100, 404 to 304, 599 to
// 499. Anything else, such as 99 or 600, goes to 500.
std::size_t Metrics::StatusColumn(int status) {
  return status >= 100 && status < 100 + static_cast<int>(kStatusColumns) - 1
             ? static_cast<std::size_t>(status - 100)
             : kStatusColumns - 1;
}

// The inverse of StatusColumn: column 304 gives "404", and 500, the last, "other".
std::string Metrics::StatusLabel(std::size_t column) {
  return column + 1 < kStatusColumns ? std::to_string(column + 100) : "other";
}

void Metrics::Request(Route route, int status, double seconds) {
  requests_[static_cast<std::size_t>(route)][StatusColumn(status)].fetch_add(
      1, std::memory_order_relaxed);
  // Bounds are inclusive, as `le` means: exactly 0.001 s stays in bucket 3, 0.003 s goes to 5, and
  // 2 s passes every bound to 12, the +Inf bucket.
  std::size_t bucket = 0;
  while (bucket < kBuckets.size() && seconds > kBuckets[bucket]) ++bucket;
  latency_[bucket].fetch_add(1, std::memory_order_relaxed);
  // Kept in whole microseconds so that an integer add will do; the fraction is dropped. `seconds`
  // must not be negative, which an unsigned number cannot hold.
  latency_sum_micros_.fetch_add(static_cast<std::uint64_t>(seconds * 1e6),
                                std::memory_order_relaxed);
}

void Metrics::DictCommand(std::string_view command, int status) {
  std::string lower(command);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  // Compared as a string_view, by characters and not by pointer. "DEFINE" finds row 0, and an
  // unknown word the last, so clients cannot add labels by inventing commands.
  const std::size_t row = ColumnOf(kDictCommands, std::string_view(lower));
  dict_[row][StatusColumn(status)].fetch_add(1, std::memory_order_relaxed);
}

std::string Metrics::Text(std::size_t open, std::uint64_t reloads) const {
  std::string t;
  const auto add = [&](const char* format, auto... values) {
    Add(&t, format, values...);
  };
  // The HELP and TYPE lines are appended as they stand, not through Add, so its line length does
  // not bind them.
  t += "# HELP lookix_http_requests_total HTTP requests answered, by route "
       "and status.\n# TYPE lookix_http_requests_total counter\n";
  AddByStatus(&t,
              "lookix_http_requests_total{route=\"%s\",status=\"%s\"} %llu\n",
              kRouteNames, requests_, &StatusLabel);
  t += "# HELP lookix_http_request_duration_seconds Time from a request "
       "read to its answer made.\n"
       "# TYPE lookix_http_request_duration_seconds histogram\n";
  AddLatency(&t, kBuckets, latency_, latency_sum_micros_);
  t += "# HELP lookix_answers_total Look-up answers, kept from before or "
       "made afresh.\n# TYPE lookix_answers_total counter\n";
  // Both sources are written even at 0, unlike the tables by status, so the series exist from the
  // start.
  add("lookix_answers_total{source=\"cache\"} %llu\n",
      static_cast<unsigned long long>(Load(cached_)));
  add("lookix_answers_total{source=\"fresh\"} %llu\n",
      static_cast<unsigned long long>(Load(fresh_)));
  t += "# HELP lookix_connections_open Connections open now, HTTP and "
       "DICT.\n# TYPE lookix_connections_open gauge\n";
  add("lookix_connections_open %zu\n", open);
  t += "# HELP lookix_connections_closed_total Connections closed by a "
       "limit.\n# TYPE lookix_connections_closed_total counter\n";
  for (std::size_t l = 0; l < kLimits; ++l)
    add("lookix_connections_closed_total{limit=\"%s\"} %llu\n", kLimitNames[l],
        static_cast<unsigned long long>(Load(closed_[l])));
  t += "# HELP lookix_index_reloads_total Times the index files were opened "
       "again after a change.\n# TYPE lookix_index_reloads_total counter\n";
  add("lookix_index_reloads_total %llu\n",
      static_cast<unsigned long long>(reloads));
  t += "# HELP lookix_access_log_dropped_total Access log lines dropped "
       "under a flood, past the log's rate.\n"
       "# TYPE lookix_access_log_dropped_total counter\n";
  add("lookix_access_log_dropped_total %llu\n",
      static_cast<unsigned long long>(Load(log_dropped_)));
  t += "# HELP lookix_dict_commands_total DICT commands answered, by command "
       "and status.\n# TYPE lookix_dict_commands_total counter\n";
  AddByStatus(&t,
              "lookix_dict_commands_total{command=\"%s\",status=\"%s\"} %llu\n",
              kDictCommands, dict_, &StatusLabel);
  return t;
}

}  // namespace serve

#include "serve/access_log.h"

#include <gtest/gtest.h>

#include <chrono>

namespace serve {
namespace {

// A flood is logged at the rate, after a burst; a pause fills the bucket
// again, never past the burst.
TEST(LineRateTest, ABurstThenTheRate) {
  using std::chrono::milliseconds;
  LineRate rate(10, 3);  // 10 lines a second, bursts of 3
  const LineRate::Clock::time_point t0{std::chrono::seconds(1000)};
  struct Case {
    int at_ms;
    bool taken;
  } cases[] = {
      {0, true},    {0, true},    {0, true},     {0, false},  // the burst
      {50, false},  {100, true},  {100, false},  // one line a 100 ms
      {250, true},  {250, false}, {5000, true},  // a long pause: 3 again
      {5000, true}, {5000, true}, {5000, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(rate.Take(t0 + milliseconds(c.at_ms)), c.taken) << c.at_ms;
}

// A line says what was sent; bytes that could make it lie are escaped.
TEST(AccessLogTest, TheCombinedLine) {
  AccessLog::Entry e;
  e.client = "127.0.0.1";
  e.request_line = "GET /?q=\"x\"\n HTTP/1.1";
  e.status = 206;
  e.bytes = 12345;
  e.user_agent = "curl/8";
  EXPECT_EQ(AccessLog::Line(e, 0),
            "127.0.0.1 - - [01/Jan/1970:00:00:00 +0000] "
            "\"GET /?q=\\x22x\\x22\\x0A HTTP/1.1\" 206 12345 \"-\" "
            "\"curl/8\"\n");
}

}  // namespace
}  // namespace serve

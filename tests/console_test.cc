/*
 * Checks the exact bytes a console sends to its descriptor, by pointing it at a temporary file and
 * reading that back. It also holds the incremental progress-line writer to the plain formatter,
 * and checks that output larger than the buffer keeps its order. Lines end in a carriage return,
 * not a newline, so the expected strings run together.
 */
#include "base/console.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>
#include <utility>

namespace base {
namespace {

// Returns everything `fill` wrote. The inner scope destroys the console before the file is read,
// so bytes it still buffers have reached the file by then.
std::string Capture(void (*fill)(Console&)) {
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  {
    Console console(fileno(file));
    fill(console);
  }
  std::string out;
  char buf[4096];
  ssize_t n;
  ::lseek(fileno(file), 0, SEEK_SET);
  // Reads through the descriptor, as the console wrote, so stdio's own buffer plays no part; the
  // file offset must be back at 0 first.
  while ((n = ::read(fileno(file), buf, sizeof buf)) > 0) {
    out.append(buf, static_cast<std::size_t>(n));
  }
  std::fclose(file);
  return out;
}

TEST(ConsoleTest, ProgressAndCountersAreTheExactBytes) {
  EXPECT_EQ(Capture([](Console& c) {
              c.Progress(0, 0);
              c.Progress(1887557, 238701);
              c.Progress(INT_MIN, -1);
            }),
            std::string("entry=0 line=0 \rentry=1887557 line=238701 \r"
                        "entry=-2147483648 line=-1 \r"));
  // The second argument is a minimum width: 7 in width 5 gets four spaces in front, while 123456
  // is wider and is not cut.
  EXPECT_EQ(Capture([](Console& c) {
              c.Counter(0, 0);
              c.Counter(9998, 0);
              c.Counter(7, 5);
              c.Counter(123456, 5);
            }),
            std::string("0\r9998\r    7\r123456\r"));
  EXPECT_EQ(Capture([](Console& c) { c.Printf("%s|%5ld", "x", 3L); }),
            std::string("x|    3"));
}

// The counted-up lines are the formatted ones, across every carry, a new
// digit in either count, and the jumps that a scan never makes.
TEST(ConsoleTest, ProgressLinesCountUpAsFormatted) {
  const std::pair<std::int32_t, std::int32_t> steps[] = {
      {0, 0},           {0, 1},          {7, 2},         {9, 3},
      {10, 4},          {99, 9},         {99, 10},       {100, 11},
      {109, 12},        {110, 13},       {199, 14},      {1208, 15},
      {1999, 19},       {2000, 20},      {2000, 21},     {67535, 22},
      {133070, 23},     {133070, 999},   {133071, 1000}, {5, 1001},
      {5, 7},           {-1, 8},         {3, 9},         {INT_MIN, -1},
      {0, 0},           {2147483600, 5}, {INT_MAX, 6},   {INT_MAX, 7},
      {1887557, 238701}};
  // One writer serves all the steps, because what it keeps from the previous line is what is under
  // test; a new one for each step would hide a wrong carry.
  ProgressLines lines;
  for (const auto& [entry, line] : steps) {
    char got[kProgressBytes], want[kProgressBytes];
    // The buffers are not taken as null-terminated; the returned length bounds each string.
    const std::string g(got, lines.Write(got, entry, line));
    const std::string w(want, FormatProgress(want, entry, line));
    EXPECT_EQ(g, w) << entry << " " << line;
  }
}

TEST(ConsoleTest, LargeOutputArrivesWholeAndInOrder) {
  std::string out = Capture([](Console& c) {
    for (int i = 0; i < 200000; ++i) c.Progress(i, i);
    c.Write(std::string(5000, 'x'));
    // Written past the buffer, after what it holds.
    c.Write(std::string(1 << 19, 'y'));
    // A short line after the large writes shows that buffering resumes behind them and not ahead.
    c.Progress(7, 8);
  });
  std::string want;
  for (int i = 0; i < 200000; ++i) {
    want += "entry=" + std::to_string(i) + " line=" + std::to_string(i) + " \r";
  }
  want += std::string(5000, 'x');
  want += std::string(1 << 19, 'y');
  want += "entry=7 line=8 \r";
  EXPECT_EQ(out, want);
}

}  // namespace
}  // namespace base

/*
 * Cuts temporary files into pieces and compares bytes and offsets with what was written.
 * LineReader hands out lines with their line feeds, at most 1023 bytes at a time, and a longer
 * line goes on in the next piece. ReadAll calls Open, then Next until it returns false, then
 * status, since false alone does not tell the end of the file from a read error.
 */
#include "builder/line_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace builder {
namespace {

struct Piece {
  std::uint32_t offset;
  std::string bytes;
  bool operator==(const Piece&) const = default;
};

std::vector<Piece> ReadAll(const std::string& content,
                           LineReader::OpenResult* open_result = nullptr) {
  char name[] = "/tmp/line_reader_test.XXXXXX";
  int fd = ::mkstemp(name);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(::write(fd, content.data(), content.size()),
            static_cast<ssize_t>(content.size()));
  ::close(fd);
  LineReader reader;
  std::vector<Piece> pieces;
  LineReader::OpenResult r = reader.Open(name);
  if (open_result) *open_result = r;
  LinePiece p;
  while (r == LineReader::OpenResult::kOk && reader.Next(&p)) {
    pieces.push_back({p.offset, std::string(p.bytes)});
  }
  EXPECT_TRUE(reader.status().ok());
  ::unlink(name);
  return pieces;
}

TEST(LineReaderTest, PiecesOfLines) {
  struct Case {
    const char* name;
    std::string content;
    std::vector<Piece> pieces;
  };
  const std::string a1023(1023, 'a');
  // The limit of 1023 includes the line feed: 1022 bytes and the feed fit, while 1023 bytes leave
  // the feed alone in a piece at offset 1023.
  const Case cases[] = {
      {"empty file", "", {}},
      {"two lines", "ab\ncd\n", {{0, "ab\n"}, {3, "cd\n"}}},
      {"last line without a line feed", "ab\ncd", {{0, "ab\n"}, {3, "cd"}}},
      {"empty lines", "\n\n", {{0, "\n"}, {1, "\n"}}},
      {"NUL and carriage return are bytes like others",
       std::string("a\0b\r\nc", 6),
       {{0, std::string("a\0b\r\n", 5)}, {5, "c"}}},
      {"1022 bytes and a line feed make one piece",
       std::string(1022, 'a') + "\n",
       {{0, std::string(1022, 'a') + "\n"}}},
      {"1023 bytes and a line feed make two",
       a1023 + "\n",
       {{0, a1023}, {1023, "\n"}}},
      {"1500-byte line",
       std::string(1499, 'b') + "\n",
       {{0, std::string(1023, 'b')}, {1023, std::string(476, 'b') + "\n"}}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadAll(c.content), c.pieces) << c.name;
  }
}

TEST(LineReaderTest, PiecesAcrossTheReadBuffer) {
  // Lines of every length around the 1 MiB buffer: every byte in exactly one
  // piece, in order.
  std::string content;
  // Lengths run from 1 to 2100 bytes, feed included, and then start over. Lines thus give one to
  // three pieces, 2100 being 1023 + 1023 + 54, and the ends of the buffer fall at uneven places
  // within them.
  for (int i = 0; content.size() < (3u << 20); ++i) {
    content += std::string(static_cast<std::size_t>(i % 2100), 'x') + "\n";
  }
  std::string joined;
  std::uint32_t expect = 0;
  for (const Piece& p : ReadAll(content)) {
    // expect is the sum of the sizes so far, so a gap or an overlap shows here. ASSERT stops at
    // the first, as later offsets would be off too.
    ASSERT_EQ(p.offset, expect);
    ASSERT_LE(p.bytes.size(), 1023u);
    joined += p.bytes;
    expect += static_cast<std::uint32_t>(p.bytes.size());
  }
  EXPECT_EQ(joined, content);
}

TEST(LineReaderTest, MissingFile) {
  LineReader reader;
  EXPECT_EQ(reader.Open("/nonexistent/dictionary"),
            LineReader::OpenResult::kCantOpen);
}

}  // namespace
}  // namespace builder

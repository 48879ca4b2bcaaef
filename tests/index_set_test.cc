#include "reader/index_set.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/scratch_dir.h"
#include "tests/test_files.h"

using testing_util::WriteFile;

namespace {

class IndexSetTest : public InScratchDirTest {
 protected:
  // Writes `bytes` over the file in place, as `cat > EDICT` would.
  static void Rewrite(const std::string& bytes) {
    const int fd = ::open("EDICT", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()),
              static_cast<ssize_t>(bytes.size()));
    ::close(fd);
  }
};

// A line is read whole, however long, while the dictionary is the one
// opened. Rewritten in place with its lines run together, or cut short, it
// reads as none, and the read as changed: else every line would run on to
// the end of the map.
TEST_F(IndexSetTest, LinesOfADictionaryChangedUnderTheirMap) {
  const std::string short_line = "a /b/\n";
  const std::string long_line = "c /" + std::string(3000, 'd') + "/\n";
  const std::string dict = short_line + long_line + short_line;
  WriteFile("EDICT", dict);
  lookix::IndexSet files({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"});
  std::string_view bytes;
  ASSERT_TRUE(files.Dictionary(&bytes).ok());
  const auto at = [](std::size_t offset) {
    return static_cast<std::uint32_t>(offset);
  };
  EXPECT_EQ(files.Line(0), short_line);
  EXPECT_EQ(files.Line(at(short_line.size())), long_line);
  EXPECT_EQ(files.Line(at(dict.size())), "");

  // A byte longer, as its times may stay within a tick of the clock.
  std::string flat = dict + " ";
  for (char& c : flat) c = c == '\n' ? ' ' : c;
  Rewrite(flat);
  EXPECT_EQ(files.Line(0), "");
  EXPECT_EQ(files.Line(at(short_line.size())), "");
  EXPECT_FALSE(files.AfterRead().ok());

  Rewrite("");
  EXPECT_EQ(files.Line(0), "");
  EXPECT_EQ(files.Line(at(short_line.size())), "");
  EXPECT_EQ(files.AfterRead().message(),
            "EDICT: the file changed while it was read");
}

}  // namespace

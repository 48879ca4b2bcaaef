#include "base/mapped_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace {

class MappedFileTest : public InScratchDirTest {};

// A file cut short under its map: the read finds zeros, not a signal, and
// the map says it was damaged.
TEST_F(MappedFileTest, AFileCutShortIsAFaultNotASignal) {
  const std::string bytes(3 * 65536, 'x');
  {
    std::FILE* f = std::fopen("f", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  base::MappedFile file;
  ASSERT_TRUE(file.Open("f", "LOOKIX: ").ok());
  EXPECT_FALSE(file.damaged());
  EXPECT_EQ(file.bytes()[100], 'x');
  ASSERT_EQ(::truncate("f", 10), 0);
  std::size_t xs = 0;
  for (char c : file.bytes()) xs += c == 'x';
  EXPECT_LT(xs, bytes.size());
  EXPECT_TRUE(file.damaged());
  EXPECT_EQ(file.Changed().message(),
            "LOOKIX: f: the file changed while it was read\n");
  EXPECT_NE(base::StampOf("f"), file.stamp());

  // Another map of the same name is sound again.
  base::MappedFile again;
  ASSERT_TRUE(again.Open("f", "LOOKIX: ").ok());
  EXPECT_EQ(again.size(), 10u);
  EXPECT_FALSE(again.damaged());
}

}  // namespace

#include "base/out_file.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace {

class OutFileTest : public InScratchDirTest {
 protected:
  static void Put(const std::string& bytes) {
    std::FILE* f = std::fopen("f", "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
};

// An index is written as the builders write one: a placeholder head, the
// body, and the head again over the placeholder. Whether the file is
// emptied at the open or written over and cut at the end, and whatever lay
// there before, the same bytes are left; also when the file is never
// closed, as after a failure, where what was buffered still goes out.
TEST_F(OutFileTest, WrittenOverOrEmptiedTheSameBytesAreLeft) {
  const std::string head(10, '\0'), body(70000, 'b'), table = "TABLE";
  struct Case {
    const char* name;
    const char* before;  // nullptr: no file there
    std::size_t before_bytes;
  };
  const Case cases[] = {
      {"no file", nullptr, 0},
      {"an empty file", "", 0},
      {"a longer file", "\xff", 200000},
      {"a shorter file", "s", 3},
  };
  for (const Case& c : cases) {
    for (bool over : {false, true}) {
      for (bool closed : {true, false}) {
        const std::string what = std::string(c.name) +
                                 (over ? ", written over" : ", emptied") +
                                 (closed ? "" : ", never closed");
        std::remove("f");
        if (c.before != nullptr)
          Put(c.before_bytes == 0 ? ""
                                  : std::string(c.before_bytes, *c.before));
        {
          base::OutFile out;
          ASSERT_TRUE(over ? out.OpenOver("f", 4096) : out.Open("f", 4096))
              << what;
          ASSERT_TRUE(out.Write(head.data(), head.size()).ok()) << what;
          ASSERT_TRUE(out.Write(body.data(), body.size()).ok()) << what;
          if (closed) {
            ASSERT_TRUE(out.Seek(0).ok()) << what;
            ASSERT_TRUE(out.Write(table.data(), table.size()).ok()) << what;
            ASSERT_TRUE(out.Close().ok()) << what;
          } else {
            ASSERT_TRUE(out.Write("tail", 4).ok()) << what;
          }
        }
        const std::string expected =
            closed ? table + head.substr(table.size()) + body
                   : head + body + "tail";
        EXPECT_TRUE(testing_util::ReadFile("f") == expected)
            << what << ": " << testing_util::ReadFile("f").size() << " bytes";
      }
    }
  }
}

// Opened over and let go with nothing written, the file is left empty, as
// an open that empties it leaves it.
TEST_F(OutFileTest, WrittenOverWithNothingLeavesItEmpty) {
  Put("an older index");
  {
    base::OutFile out;
    ASSERT_TRUE(out.OpenOver("f"));
  }
  EXPECT_EQ(testing_util::ReadFile("f"), "");
  Put("an older index");
  {
    base::OutFile out;
    ASSERT_TRUE(out.OpenOver("f"));
    EXPECT_TRUE(out.Close().ok());
  }
  EXPECT_EQ(testing_util::ReadFile("f"), "");
}

TEST_F(OutFileTest, AFileThatCannotBeOpened) {
  base::OutFile out;
  EXPECT_FALSE(out.OpenOver("no/such/dir/f"));
  EXPECT_FALSE(out.is_open());
  EXPECT_FALSE(out.Write("x", 1).ok());
  EXPECT_EQ(out.Write("x", 1).message(), base::kWriteError);
  // Made only new: a file there stays as it was.
  Put("there before");
  EXPECT_FALSE(out.OpenNew("f"));
  EXPECT_EQ(testing_util::ReadFile("f"), "there before");
  std::remove("f");
  ASSERT_TRUE(out.OpenNew("f"));
  ASSERT_TRUE(out.Write("new", 3).ok());
  ASSERT_TRUE(out.Close().ok());
  EXPECT_EQ(testing_util::ReadFile("f"), "new");
}

}  // namespace

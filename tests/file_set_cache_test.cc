/*
 * Builds a dictionary and its indexes on disk, lets a FileSetCache serve sets from them, then
 * changes the files under it and checks which set Current() hands out. The fixture keeps the
 * cache's log in memory, so a test can read back what was reported and how often. The shared
 * pointers a test holds keep earlier sets alive, so they can still be read and compared after
 * newer ones replace them.
 */
#include "serve/file_set_cache.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace serve {
namespace {

class FileSetCacheTest : public InScratchDirTest {
 protected:
  void SetUp() override {
    InScratchDirTest::SetUp();
    // The stream grows its own buffer; log_text_ and log_size_ are up to date only after a flush
    // or a close, which is why Log() flushes before it copies.
    log_ = open_memstream(&log_text_, &log_size_);
    ASSERT_NE(log_, nullptr);
  }
  void TearDown() override {
    // Closing comes first: it flushes into the buffer and may move it, and the buffer must not be
    // freed while the stream can still write to it.
    std::fclose(log_);
    std::free(log_text_);
    InScratchDirTest::TearDown();
  }
  // `dict` as EDICT, and both its indexes when `indexes`.
  void Build(const std::string& dict, bool indexes = true) {
    testing_util::WriteFile("EDICT", dict);
    if (!indexes) return;
    testing_util::BuildIndexes("EDICT", "GLOSIX.DIC", "KANTIX.DIC", console());
  }
  std::string Log() {
    std::fflush(log_);
    return std::string(log_text_, log_size_);
  }

  const lookix::FilePaths paths_{"EDICT", "GLOSIX.DIC", "KANTIX.DIC"};
  std::FILE* log_ = nullptr;
  char* log_text_ = nullptr;
  std::size_t log_size_ = 0;
};

TEST_F(FileSetCacheTest, OneSetWhileTheFilesStayAndAnotherOnceTheyChange) {
  Build(testing_util::Sample());
  FileSetCache cache(lookix::LoneDictionary(paths_), log_);
  ASSERT_TRUE(cache.Open().ok());
  const std::shared_ptr<FileSet> first = cache.Current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(cache.Current(), first);
  first->answers.Keep("q", "an answer");
  EXPECT_EQ(*first->answers.Find("q"), "an answer");
  EXPECT_EQ(first->answers.Find("other"), nullptr);

  // A build of another dictionary: the dictionary first, while the indexes
  // are still the old ones, then the indexes.
  const std::string other = "\xbf\xe5 [\xa4\xdf\xa4\xba] /(n) water/\n";
  Build(other, false);
  EXPECT_EQ(cache.Current(), nullptr);
  EXPECT_EQ(cache.Current(), nullptr);
  const std::string log = Log();
  EXPECT_EQ(log.rfind("LOOKIX: GLOSIX.DIC: lists offset ", 0), 0u) << log;
  // `other` is one line of 22 bytes, line feed included, and the old index lists an offset beyond
  // that.
  EXPECT_NE(log.find("past the end of EDICT (22 bytes)"), std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1)
      << "each fault is told once: " << log;
  Build(other);
  const std::shared_ptr<FileSet> second = cache.Current();
  ASSERT_NE(second, nullptr);
  // `first` is still held here, so its address can't have been reused and unequal pointers do mean
  // two sets.
  EXPECT_NE(second, first);
  EXPECT_EQ(second->answers.Find("q"), nullptr)
      << "answers go with their files";
  // A set in use stays whole for whoever holds it.
  EXPECT_EQ(first->files.DictionaryOf(0).size(), testing_util::Sample().size());

  // A look-up that found a file changed under it: opened again.
  cache.Invalidate(second);
  // Nothing was written since `second` was opened, so a new set here can come only from
  // Invalidate().
  const std::shared_ptr<FileSet> third = cache.Current();
  ASSERT_NE(third, nullptr);
  EXPECT_NE(third, second);
}

TEST_F(FileSetCacheTest, FilesThatDoNotAgreeAreRefusedAtFirst) {
  Build(testing_util::Sample());
  // The indexes were built from the sample; this leaves a dictionary of 7 bytes that their offsets
  // no longer fit.
  testing_util::WriteFile("EDICT", "\xbf\xe5 /x/\n");
  FileSetCache cache(lookix::LoneDictionary(paths_), log_);
  const base::Status s = cache.Open();
  EXPECT_EQ(s.message().rfind("GLOSIX.DIC: lists offset", 0), 0u)
      << s.message();
  lookix::FilePaths missing = paths_;
  missing.english = "nothere";
  EXPECT_EQ(
      FileSetCache(lookix::LoneDictionary(missing), log_).Open().message(),
      "nothere: No such file or directory");
}

}  // namespace
}  // namespace serve

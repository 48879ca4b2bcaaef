/*
 * Drives a bucket store and a set of run files together: offsets are added to the store, spilled
 * to numbered files in the current directory, and read back as one joined list per bucket. The
 * tests compare the exact bytes of a file, the joined lists, the console output and the error
 * messages. The fixture puts each test in an empty directory, so the numbering starts at RUN.000
 * and whatever the directory holds came from the test.
 */
#include "builder/run_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/coding.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace builder {
namespace {

// Five buckets, of which a spill writes the first four; bucket 4 stays in the store.
constexpr StoreSettings kSmallStore{5, 4, false};
// Five table entries of which the last is past the buckets, as in the
// Japanese run files.
constexpr format::RunLayout kSmallRuns{"RUN.%03d", 6, 4};

// Decodes a list of three-byte offsets. The size must be a multiple of 3, or the last decode would
// read past the end of the span.
std::vector<std::uint32_t> Entries(std::span<const std::uint8_t> list) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < list.size(); i += 3) {
    out.push_back(base::DecodeFixed24(list.data() + i));
  }
  return out;
}

using RunFilesTest = InScratchDirTest;

TEST_F(RunFilesTest, SpillWritesTheLayoutAndTheJoinConcatenatesRuns) {
  BucketStore store(kSmallStore, 1000);
  format::OffsetTable table(6, 0);
  table[5] = 0xABCD;  // an entry past the buckets is carried as it stands
  RunSet runs(kSmallRuns, console());
  ASSERT_EQ(store.AddOffset(0, 1), 0);
  ASSERT_EQ(store.AddOffset(0, 0x020100), 0);
  ASSERT_EQ(store.AddOffset(2, 5), 0);
  ASSERT_EQ(store.AddOffset(4, 9), 0);  // a bucket that spills never take
  ASSERT_TRUE(runs.Spill(store, table).ok());
  EXPECT_EQ(store.Length(0), 0u);
  EXPECT_EQ(store.Length(4), 3u);

  std::string want;
  // The table takes 6 * 4 = 24 bytes, so bucket 0 starts at 24. Its two offsets take 6 bytes,
  // which puts bucket 1 at 30; that one is empty, so bucket 2 starts at 30 too. Its one offset
  // ends at 33, where the empty bucket 3 starts and ends.
  for (std::uint32_t e : {24u, 30u, 30u, 33u, 33u, 0xABCDu})
    base::PutFixed32(&want, e);
  base::PutFixed24(&want, 1);
  base::PutFixed24(&want, 0x020100);
  base::PutFixed24(&want, 5);
  EXPECT_EQ(testing_util::ReadFile("RUN.000"), want);

  // Across a spill the duplicate test starts afresh: 0x020100 twice.
  ASSERT_EQ(store.AddOffset(0, 0x020100), 0);
  ASSERT_EQ(store.AddOffset(1, 7), 0);
  ASSERT_TRUE(runs.Spill(store, table).ok());
  ASSERT_TRUE(runs.Spill(store, table).ok());  // a run with nothing in it
  ASSERT_EQ(store.AddOffset(3, 8), 0);
  ASSERT_TRUE(runs.Spill(store, table).ok());
  EXPECT_EQ(runs.count(), 4);

  // Bucket 0 takes its first two offsets from RUN.000 and the repeat from RUN.001. The others each
  // have one offset, from runs 1, 0 and 3 in that order; RUN.002 adds nothing to any list.
  const std::vector<std::vector<std::uint32_t>> joined = {
      {1, 0x020100, 0x020100}, {7}, {5}, {8}};
  for (int b = 0; b < 4; ++b) {
    std::span<const std::uint8_t> list;
    ASSERT_TRUE(runs.List(b, &list).ok());
    EXPECT_EQ(Entries(list), joined[static_cast<std::size_t>(b)]) << b;
  }
  EXPECT_EQ(ConsoleBytes(),
            "\nWritting to temporary file: RUN.000\n0\r1\r2\r3\r"
            "\nWritting to temporary file: RUN.001\n0\r1\r2\r3\r"
            "\nWritting to temporary file: RUN.002\n0\r1\r2\r3\r"
            "\nWritting to temporary file: RUN.003\n0\r1\r2\r3\r");
  runs.Remove();
  // The directory began empty, so a run file that Remove() missed would show here.
  EXPECT_TRUE(std::filesystem::is_empty("."));
}

TEST_F(RunFilesTest, DamagedRunFileIsReportedByName) {
  struct Damage {
    const char* name;
    std::size_t keep;  // bytes of RUN.001 left
  };
  // RUN.001 is 24 bytes of table and 6 of data.
  for (Damage d :
       {Damage{"cut inside the data", 27}, Damage{"cut after the table", 24},
        Damage{"cut inside the table", 10}, Damage{"empty", 0}}) {
    BucketStore store(kSmallStore, 1000);
    format::OffsetTable table(6, 0);
    RunSet runs(kSmallRuns, console());
    ASSERT_EQ(store.AddOffset(1, 3), 0);
    ASSERT_TRUE(runs.Spill(store, table).ok());
    ASSERT_EQ(store.AddOffset(1, 4), 0);
    ASSERT_EQ(store.AddOffset(1, 5), 0);
    ASSERT_TRUE(runs.Spill(store, table).ok());
    std::filesystem::resize_file("RUN.001", d.keep);
    base::Status s = base::Status::Ok();
    // Reads until the first error, so the test does not depend on which bucket brings the damage
    // to light. The cut to 27 bytes, for one, leaves the table whole and loses only the second
    // offset of bucket 1.
    for (int b = 0; b < 4 && s.ok(); ++b) {
      std::span<const std::uint8_t> list;
      s = runs.List(b, &list);
    }
    EXPECT_EQ(s.message(), "Can't read temporary file: RUN.001\n") << d.name;
  }
}

TEST_F(RunFilesTest, RunFileThatCannotBeCreated) {
  // A directory of that name makes the creation fail whatever the user's rights, root's included.
  ASSERT_EQ(::mkdir("RUN.000", 0755), 0);
  BucketStore store(kSmallStore, 1000);
  format::OffsetTable table(6, 0);
  RunSet runs(kSmallRuns, console());
  EXPECT_EQ(runs.Spill(store, table).message(),
            "Can't open file for writting: RUN.000\n");
}

TEST_F(RunFilesTest, TheNinetyNinthRunFileEndsTheRun) {
  BucketStore store(kSmallStore, 1000);
  format::OffsetTable table(6, 0);
  RunSet runs(kSmallRuns, console());
  // These make RUN.000 to RUN.097, so the spill after the loop is the 99th and writes RUN.098: 24
  // bytes of table and one offset of 3, the 27 bytes checked below.
  for (int i = 0; i < 98; ++i) ASSERT_TRUE(runs.Spill(store, table).ok()) << i;
  ASSERT_EQ(store.AddOffset(0, 1), 0);
  EXPECT_EQ(runs.Spill(store, table).message(), "Too many temporary files!");
  // Written whole before the stop.
  EXPECT_EQ(std::filesystem::file_size("RUN.098"), 27u);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."),
                          std::filesystem::directory_iterator()),
            99);
}

TEST_F(RunFilesTest, SpillAndAddRecordsTheOffsetInTheNextRun) {
  // A budget of 3 bytes holds one offset. The second add is refused with -1, and SpillAndAdd()
  // then empties the store into a run and adds the offset again, so it is found in the store and
  // not in the run.
  BucketStore store(kSmallStore, 3);
  format::OffsetTable table(6, 0);
  RunSet runs(kSmallRuns, console());
  ASSERT_EQ(store.AddOffset(0, 1), 0);
  ASSERT_EQ(store.AddOffset(1, 2), -1);
  ASSERT_TRUE(SpillAndAdd(store, runs, table, 1, 2).ok());
  EXPECT_EQ(runs.count(), 1);
  EXPECT_EQ(Entries(store.List(1)), std::vector<std::uint32_t>{2});
  EXPECT_EQ(store.Length(0), 0u);

  // Two bytes hold no offset at all, so the add fails even after a spill has emptied the store.
  BucketStore tiny(kSmallStore, 2);
  EXPECT_EQ(tiny.AddOffset(0, 1), -1);
  EXPECT_EQ(SpillAndAdd(tiny, runs, table, 0, 1).message(), "Out of memory!\n");
}

}  // namespace
}  // namespace builder

#include "builder/logged_spills.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "builder/bucket_store.h"
#include "builder/run_files.h"
#include "builder/slice_scan.h"
#include "format/offset_table.h"
#include "format/run_file.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace builder {
namespace {

// Five buckets of which four are spilled, as in the Japanese run files; the
// table has one entry more than the buckets.
constexpr format::RunLayout kStoreRuns{"STORE.%03d", 6, 4};
constexpr format::RunLayout kLoggedRuns{"LOGGED.%03d", 6, 4};

std::vector<std::uint8_t> Bytes(ListSource& lists, int bucket) {
  std::span<const std::uint8_t> list;
  EXPECT_TRUE(lists.List(bucket, &list).ok());
  return {list.begin(), list.end()};
}

class LoggedSpillsTest : public InScratchDirTest {
 protected:
  // Adds in scan order: ascending offsets, each line a few keys, now and
  // then one key twice.
  static std::vector<LoggedAdd> Adds(int lines, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<LoggedAdd> adds;
    for (int line = 0; line < lines; ++line) {
      const auto offset = static_cast<std::uint32_t>(10 * line);
      const int keys = static_cast<int>(random() % 4);
      for (int k = 0; k < keys; ++k) {
        const auto key = static_cast<std::int32_t>(random() % 4);
        adds.push_back({offset, key});
        if (random() % 8 == 0) adds.push_back({offset, key});
      }
    }
    return adds;
  }

  // `adds` cut into three slices, the first logged whole, the second
  // relogged in part, the third relogged whole: what a scan's slices hold.
  static std::vector<SliceScan> Slices(const std::vector<LoggedAdd>& adds) {
    std::vector<SliceScan> slices(3);
    const std::size_t third = adds.size() / 3;
    const auto part = [&](std::size_t from, std::size_t to) {
      return std::vector<LoggedAdd>(adds.begin() + from, adds.begin() + to);
    };
    slices[0].log = part(0, third);
    slices[1].head = part(third, third + third / 2);
    slices[1].log = part(third + third / 2, 2 * third);
    slices[2].head = part(2 * third, adds.size());
    return slices;
  }
};

// The spills found from the log are the store's: the same run files, the
// same lists left at the end, the same join.
TEST_F(LoggedSpillsTest, TheSpillsOfTheStoreFoundAgain) {
  for (const bool duplicate_takes_block : {false, true}) {
    for (const std::size_t budget : {15u, 60u, 300u, 100000u}) {
      const std::string what =
          "budget " + std::to_string(budget) +
          (duplicate_takes_block ? ", repeats take a block" : "");
      const StoreSettings settings{5, 4, duplicate_takes_block};
      const std::vector<LoggedAdd> adds = Adds(120, 7);
      BucketStore store(settings, budget);
      RunSet store_runs(kStoreRuns, console());
      format::OffsetTable table(6, 0);
      for (const LoggedAdd& a : adds) {
        if (store.AddOffset(a.key, a.offset) == 0) continue;
        ASSERT_TRUE(SpillAndAdd(store, store_runs, table, a.key, a.offset).ok())
            << what;
      }
      // The plan reads the slices' logs until the spills are written.
      const std::vector<SliceScan> slices = Slices(adds);
      LoggedSpills spills;
      RunSet logged_runs(kLoggedRuns, console());
      ASSERT_TRUE(spills.Plan(slices, settings, budget)) << what;
      ASSERT_TRUE(spills.WriteRuns(logged_runs)) << what;
      ASSERT_EQ(logged_runs.count(), store_runs.count()) << what;
      for (int n = 0; n < store_runs.count(); ++n) {
        EXPECT_EQ(testing_util::ReadFile(logged_runs.Name(n)),
                  testing_util::ReadFile(store_runs.Name(n)))
            << what << ", run " << n;
      }
      StoreLists left(store);
      for (int b = 0; b < settings.buckets_taken; ++b)
        EXPECT_EQ(Bytes(spills.left(), b), Bytes(left, b)) << what << ", " << b;
      if (store_runs.count() == 0) continue;
      ASSERT_TRUE(store_runs.Spill(store, table).ok());
      for (int b = 0; b < settings.buckets_taken; ++b)
        EXPECT_EQ(Bytes(spills, b), Bytes(store_runs, b)) << what << ", " << b;
      store_runs.Remove();
      logged_runs.Remove();
    }
  }
}

// Where the one-thread scan would stop, the plan says so, and where a run
// file cannot be made the files written go again.
TEST_F(LoggedSpillsTest, WhereTheScanWouldStop) {
  const StoreSettings settings{5, 4, false};
  LoggedSpills spills;
  // No room for a single entry: an add refused in an empty store.
  EXPECT_FALSE(spills.Plan(Slices(Adds(50, 1)), settings, 2));
  // A spill at every add of a new offset: the 99th run file stops the run.
  std::vector<LoggedAdd> many;
  for (std::uint32_t i = 0; i < 300; ++i) many.push_back({i, 0});
  EXPECT_FALSE(spills.Plan(Slices(many), settings, 3));
  many.resize(90);
  const std::vector<SliceScan> slices = Slices(many);
  EXPECT_TRUE(spills.Plan(slices, settings, 3));

  ASSERT_EQ(::mkdir("LOGGED.002", 0755), 0);
  RunSet runs(kLoggedRuns, console());
  EXPECT_FALSE(spills.WriteRuns(runs));
  EXPECT_EQ(testing_util::ListDir("."), std::vector<std::string>{"LOGGED.002"});
}

}  // namespace
}  // namespace builder

/*
 * Checks how a bucket store admits offsets under a byte budget. A table drives a fresh store
 * through a few additions and then compares the return codes, the three-byte entries of the listed
 * buckets and the total held. The later tests cover one very long bucket and what a clear leaves
 * behind. Entries are read back through the 24-bit decoder, so the tests pin the stored bytes as
 * well as the counts.
 */
#include "builder/bucket_store.h"

#include <gtest/gtest.h>

#include <vector>

#include "base/coding.h"

namespace builder {
namespace {

constexpr StoreSettings kEnglish{10, 10, false};
// Two settings differ from the English ones. The 9 is the number of buckets that Clear empties, so
// bucket 9 survives it below; the flag makes even a duplicate need room for a copy of its block.
constexpr StoreSettings kJapanese{10, 9, true};

// Each entry takes three bytes, so the list is walked in steps of three. Offsets come back in
// stored order, which is the order of addition and not a sorted one.
std::vector<std::uint32_t> Entries(const BucketStore& store, int bucket) {
  std::vector<std::uint32_t> out;
  auto list = store.List(bucket);
  for (std::size_t i = 0; i < list.size(); i += 3) {
    out.push_back(base::DecodeFixed24(list.data() + i));
  }
  return out;
}

// A result of 0 covers both an added offset and a duplicate; -1 means the budget refused it.
struct Add {
  int bucket;
  std::uint32_t offset;
  int result;  // what AddOffset must return
};

// A bucket beyond the end of `lists` is not compared, though its bytes still show in `held`.
struct StoreCase {
  const char* name;
  StoreSettings settings;
  std::size_t budget;
  std::vector<Add> adds;
  std::vector<std::vector<std::uint32_t>> lists;  // buckets 0, 1, ... after
  std::size_t held;
};

// Growth is charged while the old block is still held. For the Japanese duplicate, 3 held plus a
// copy of 3 makes 6: refused with a budget of 5, accepted with 6, and back to 3 held afterwards.
TEST(BucketStoreTest, AddsFollowTheBudget) {
  const StoreCase cases[] = {
      {"first add makes one entry", kEnglish, 100, {{0, 7, 0}}, {{7}}, 3},
      {"order of addition is kept",
       kEnglish,
       100,
       {{0, 500, 0}, {0, 120, 0}, {0, 500, 0}},
       {{500, 120}},
       6},
      {"same offset in two buckets",
       kEnglish,
       100,
       {{0, 5, 0}, {1, 5, 0}},
       {{5}, {5}},
       6},
      {"exactly at the budget: 3 held + new block of 6 = 9",
       kEnglish,
       9,
       {{0, 1, 0}, {0, 2, 0}},
       {{1, 2}},
       6},
      {"old block still held: 3 + 6 > 8",
       kEnglish,
       8,
       {{0, 1, 0}, {0, 2, -1}},
       {{1}},
       3},
      {"budget counts all buckets",
       kEnglish,
       6,
       {{0, 1, 0}, {1, 1, 0}, {2, 1, -1}},
       {{1}, {1}, {}},
       6},
      {"English duplicate takes nothing, even when full",
       kEnglish,
       3,
       {{0, 1, 0}, {0, 1, 0}, {1, 1, -1}},
       {{1}, {}},
       3},
      {"Japanese duplicate needs a copy beside the old block",
       kJapanese,
       5,
       {{0, 1, 0}, {0, 1, -1}},
       {{1}},
       3},
      {"Japanese duplicate fits when two blocks fit",
       kJapanese,
       6,
       {{0, 1, 0}, {0, 1, 0}},
       {{1}},
       3},
      {"budget below one entry refuses everything",
       kEnglish,
       2,
       {{0, 1, -1}},
       {{}},
       0},
      {"offset 0 is an offset like any other",
       kEnglish,
       100,
       {{3, 0, 0}, {3, 0, 0}, {3, 9, 0}},
       {{}, {}, {}, {0, 9}},
       6},
      {"largest 24-bit offset",
       kEnglish,
       100,
       {{0, 0xFFFFFF, 0}, {0, 0xFFFFFF, 0}},
       {{0xFFFFFF}},
       3},
  };
  for (const StoreCase& c : cases) {
    BucketStore store(c.settings, c.budget);
    for (std::size_t i = 0; i < c.adds.size(); ++i) {
      const Add& a = c.adds[i];
      EXPECT_EQ(store.AddOffset(a.bucket, a.offset), a.result)
          << c.name << ", add " << i;
    }
    for (std::size_t b = 0; b < c.lists.size(); ++b) {
      EXPECT_EQ(Entries(store, static_cast<int>(b)), c.lists[b])
          << c.name << ", bucket " << b;
    }
    // A refused addition must leave this total as it was.
    EXPECT_EQ(store.held(), c.held) << c.name;
  }
}

TEST(BucketStoreTest, LongListsInAnyOrder) {
  // The last growth needs the old block of 90000 bytes beside a new one of 90003, well inside
  // 1048576.
  BucketStore store(kEnglish, 1 << 20);
  // Past every fixed buffer size of old: 30000 entries in one bucket.
  for (std::uint32_t i = 0; i < 30000; ++i)
    ASSERT_EQ(store.AddOffset(4, i * 2), 0);
  EXPECT_EQ(store.Length(4), 90000u);
  // A repeat of an early entry is found even though it is below the last.
  EXPECT_EQ(store.AddOffset(4, 10), 0);
  EXPECT_EQ(store.Length(4), 90000u);
  // A new offset below the largest is added at the end.
  EXPECT_EQ(store.AddOffset(4, 11), 0);
  EXPECT_EQ(Entries(store, 4).back(), 11u);
  EXPECT_EQ(store.AddOffset(4, 11), 0);
  EXPECT_EQ(store.Length(4), 90003u);
}

TEST(BucketStoreTest, ClearEmptiesTheTakenBucketsOnly) {
  BucketStore store(kJapanese, 100);
  ASSERT_EQ(store.AddOffset(0, 1), 0);
  ASSERT_EQ(store.AddOffset(8, 2), 0);
  ASSERT_EQ(store.AddOffset(9, 3), 0);  // not taken by spills
  store.Clear();
  EXPECT_EQ(store.Length(0), 0u);
  EXPECT_EQ(store.Length(8), 0u);
  EXPECT_EQ(Entries(store, 9), std::vector<std::uint32_t>{3});
  // The three bytes left belong to bucket 9; those of buckets 0 and 8 went back to the budget.
  EXPECT_EQ(store.held(), 3u);
  // After a clear the duplicate test covers only what came since.
  EXPECT_EQ(store.AddOffset(0, 1), 0);
  EXPECT_EQ(Entries(store, 0), std::vector<std::uint32_t>{1});
}

}  // namespace
}  // namespace builder

#include "builder/slice_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "builder/bucket_store.h"

namespace builder {
namespace {

// The list as the joined lists take it: sized, then copied.
std::vector<std::uint8_t> ListOf(const SliceStore& store, int bucket) {
  std::vector<std::uint8_t> out(store.ListBytes(bucket));
  EXPECT_EQ(store.CopyList(bucket, out.data()), out.data() + out.size());
  return out;
}

// A slice store holds what a bucket store without a budget holds: the same
// offsets in the same order, repeats left out, through many chunks.
TEST(SliceStoreTest, ListsAreThoseOfTheBucketStore) {
  struct Case {
    const char* name;
    int buckets;
    int adds;
    std::uint32_t step;  // offsets grow by 0 to step - 1
    bool shuffled;       // some adds go back below the last offset
  } cases[] = {
      {"one long list", 1, 5000, 3, false},
      {"repeats in a row", 4, 20000, 2, false},
      {"many short lists", 997, 30000, 40, false},
      {"offsets out of order", 7, 3000, 5, true},
  };
  for (const Case& c : cases) {
    SliceStore slices(c.buckets, 1 << 20);
    BucketStore whole(StoreSettings{c.buckets, c.buckets, false}, 1 << 30);
    ASSERT_TRUE(slices.ok());
    std::mt19937 random(42);
    std::uint32_t offset = 0;
    for (int i = 0; i < c.adds; ++i) {
      offset += random() % c.step;
      std::uint32_t o = offset;
      if (c.shuffled && random() % 4 == 0) o = random() % (offset + 1);
      const int bucket = static_cast<int>(random() % c.buckets);
      ASSERT_EQ(slices.AddOffset(bucket, o), 0) << c.name;
      ASSERT_EQ(whole.AddOffset(bucket, o), 0) << c.name;
    }
    EXPECT_EQ(slices.held(), whole.held()) << c.name;
    for (int b = 0; b < c.buckets; ++b) {
      auto list = whole.List(b);
      EXPECT_EQ(ListOf(slices, b),
                std::vector<std::uint8_t>(list.begin(), list.end()))
          << c.name << " bucket " << b;
    }
  }
}

// A region that is full refuses the add and changes nothing.
TEST(SliceStoreTest, AFullRegionRefusesTheAdd) {
  SliceStore store(1, 0);
  ASSERT_TRUE(store.ok());
  std::uint32_t offset = 0;
  while (store.AddOffset(0, offset) == 0) ++offset;
  ASSERT_GT(offset, 1000u);
  const std::vector<std::uint8_t> before = ListOf(store, 0);
  const std::size_t held = store.held();
  EXPECT_EQ(store.AddOffset(0, offset), -1);
  EXPECT_EQ(store.AddOffset(0, offset - 1), 0);  // already there
  EXPECT_EQ(store.held(), held);
  EXPECT_EQ(ListOf(store, 0), before);
  EXPECT_EQ(before.size(), 3u * offset);
}

}  // namespace
}  // namespace builder

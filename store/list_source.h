// Where an index writer takes bucket i's list from: the store in memory (one
// pass) or the run files (the join). The writer of a layout asks for the
// buckets in ascending order and does not care which source it has.
#ifndef STORE_LIST_SOURCE_H_
#define STORE_LIST_SOURCE_H_

#include <cstdint>
#include <span>

#include "store/bucket_store.h"
#include "store/status.h"

namespace store {

class ListSource {
 public:
  virtual ~ListSource() = default;
  // Bucket `bucket`'s list of 3-byte offsets, valid until the next call.
  virtual Status List(int bucket, std::span<const std::uint8_t>* list) = 0;
  // True for the join, whose progress the console shows bucket by bucket.
  virtual bool joining() const = 0;
};

class StoreLists : public ListSource {
 public:
  explicit StoreLists(const BucketStore& store) : store_(store) {}
  Status List(int bucket, std::span<const std::uint8_t>* list) override {
    *list = store_.List(bucket);
    return Status::Ok();
  }
  bool joining() const override { return false; }

 private:
  const BucketStore& store_;
};

}  // namespace store

#endif  // STORE_LIST_SOURCE_H_

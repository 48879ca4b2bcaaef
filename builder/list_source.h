// Where an index writer takes bucket i's list from: the store in memory (one
// pass) or the run files (the join). The writer of a layout asks for the
// buckets in ascending order and does not care which source it has.
#ifndef BUILDER_LIST_SOURCE_H_
#define BUILDER_LIST_SOURCE_H_

#include <cstdint>
#include <span>

#include "base/status.h"
#include "builder/bucket_store.h"

namespace builder {

class ListSource {
 public:
  virtual ~ListSource() = default;
  // Bucket `bucket`'s list of 3-byte offsets, valid until the next call.
  virtual base::Status List(int bucket,
                            std::span<const std::uint8_t>* list) = 0;
  // True for the join, whose progress the console shows bucket by bucket.
  virtual bool joining() const = 0;
};

class StoreLists : public ListSource {
 public:
  explicit StoreLists(const BucketStore& store) : store_(store) {}
  base::Status List(int bucket, std::span<const std::uint8_t>* list) override {
    *list = store_.List(bucket);
    return base::Status::Ok();
  }
  bool joining() const override { return false; }

 private:
  const BucketStore& store_;
};

}  // namespace builder

#endif  // BUILDER_LIST_SOURCE_H_

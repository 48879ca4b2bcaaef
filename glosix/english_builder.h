// What GLOSIX gives the build driver (builder/driver.h): the gloss words of
// a piece as its keys, the trace of long buckets, and the English index
// writer.
#ifndef GLOSIX_ENGLISH_BUILDER_H_
#define GLOSIX_ENGLISH_BUILDER_H_

#include <cstdint>
#include <string_view>

#include "base/console.h"
#include "base/out_file.h"
#include "base/status.h"
#include "builder/bucket_store.h"
#include "builder/dictionary.h"
#include "builder/driver.h"
#include "builder/joined_lists.h"
#include "builder/list_source.h"
#include "builder/slice_scan.h"
#include "format/gloss_words.h"
#include "format/layout.h"
#include "format/offset_table.h"
#include "format/run_file.h"

namespace glosix {

class EnglishBuilder : public builder::NoSideKeys {
 public:
  static constexpr builder::BuilderTexts kTexts{
      "GLOSIX: ", "English -> Kanji/KanaLookup",
      "GLOSIX: Generating English->Kana/Kanji Index File %s for %s..\n"};
  static constexpr builder::StoreSettings kStore{
      format::kEnglishBuckets, format::kEnglishBuckets, false};
  static constexpr format::RunLayout kRuns = format::kEnglishRuns;

  // With `trace`, a line is printed for every add to a bucket of more than
  // 400 bytes.
  explicit EnglishBuilder(bool trace) : trace_(trace) {}

  // The trace shows the store as a one-thread scan fills it.
  bool ScansInParallel() const { return !trace_; }

  // Every indexed gloss word of the piece, as sink.Word(word, bucket,
  // offset), until one returns false (-1 then); else the number of words
  // found, indexed or not.
  template <typename Sink>
  [[gnu::always_inline]] static int TakeKeys(std::string_view piece,
                                             std::uint32_t offset, Sink& sink) {
    char lowered[format::kMaxPieceBytes];
    bool go_on = true;
    const int words = format::CutGlossWords(
        piece, lowered, [&](std::string_view word, std::int32_t sum) {
          if (!go_on || !format::IsIndexedWord(word)) return;
          go_on = sink.Word(word, format::EnglishBucket(sum), offset);
        });
    return go_on ? words : -1;
  }

  class TracingSink {
   public:
    TracingSink(builder::StoreKeys& keys, base::Console& console, bool trace)
        : keys_(keys), console_(console), trace_(trace) {}
    bool Word(std::string_view word, int bucket, std::uint32_t offset) {
      if (trace_ && keys_.store().Length(bucket) > kTraceAboveBytes)
        Trace(word, bucket, offset);
      return keys_.Add(bucket, offset);
    }
    base::Status& status() { return keys_.status(); }

   private:
    static constexpr std::size_t kTraceAboveBytes = 400;
    void Trace(std::string_view word, int bucket, std::uint32_t offset);

    builder::StoreKeys& keys_;
    base::Console& console_;
    const bool trace_;
  };
  TracingSink OneThreadSink(builder::StoreKeys& keys, base::Console& console) {
    return TracingSink(keys, console, trace_);
  }

  struct SliceWords {
    builder::SliceScan& scan;
    bool Word(std::string_view, int bucket, std::uint32_t offset) {
      return scan.Add(bucket, offset);
    }
  };
  SliceWords SliceSink(builder::SliceScan& scan, std::size_t) { return {scan}; }

  base::Status WriteIndex(base::OutFile& index, format::OffsetTable& table,
                          builder::ListSource& lists, base::Console& console);
  base::Status WriteFromSlices(base::OutFile& index, format::OffsetTable& table,
                               builder::JoinedLists& lists,
                               base::Console& console) {
    return WriteIndex(index, table, lists, console);
  }

 private:
  const bool trace_;
};

// Builds the English index of `request.dictionary` into `request.index`,
// with run files in the current directory when the store's budget is used
// up; progress and closing lines go to `console`. A failure leaves every
// file written so far on disk and returns its message.
base::Status BuildEnglishIndex(const builder::BuildRequest& request, bool trace,
                               base::Console& console);

}  // namespace glosix

#endif  // GLOSIX_ENGLISH_BUILDER_H_

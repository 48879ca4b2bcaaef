// What KANTIX gives the build driver (builder/driver.h): the kanji keys of a
// piece for the store, its Leads and kana runs beside them, and the
// Japanese index writer.
#ifndef KANTIX_JAPANESE_BUILDER_H_
#define KANTIX_JAPANESE_BUILDER_H_

#include <atomic>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "base/console.h"
#include "base/mapped_file.h"
#include "base/out_file.h"
#include "base/status.h"
#include "base/threads.h"
#include "builder/bucket_store.h"
#include "builder/dictionary.h"
#include "builder/driver.h"
#include "builder/joined_lists.h"
#include "builder/list_source.h"
#include "builder/slice_scan.h"
#include "format/japanese_index.h"
#include "format/kanji_keys.h"
#include "format/line_keys.h"
#include "format/offset_table.h"
#include "format/run_file.h"
#include "kantix/japanese_index_writer.h"
#include "kantix/kana_group_files.h"
#include "kantix/kana_join.h"

namespace kantix {

class JapaneseBuilder {
 public:
  static constexpr builder::BuilderTexts kTexts{
      "EDICT: ", "Kanji/Kana->English Lookup",
      "EDICT: Generating Index File %s for %s ...\n"};
  // Bucket 6399 exists but never gets an add, and is neither spilled nor
  // written; a duplicate add still copies the list to a fresh block.
  static constexpr builder::StoreSettings kStore{format::kKanjiRecords,
                                                 format::kEndSlot, true};
  static constexpr format::RunLayout kRuns = format::kJapaneseRuns;

  bool ScansInParallel() const { return true; }

  template <typename Sink>
  [[gnu::always_inline]] static int TakeKeys(std::string_view piece,
                                             std::uint32_t offset, Sink& sink) {
    return format::TakeJapaneseKeys(piece, offset, sink);
  }

  // The one-thread scan's keys: the Lead table, the store (spilling when
  // it is full) and the kana group files. The first failure stops the scan.
  class OneThreadKeys {
   public:
    OneThreadKeys(format::KanjiLeadTable& leads, KanaGroupFiles& kana,
                  builder::StoreKeys& keys)
        : leads_(leads), kana_(kana), keys_(keys) {}
    void Lead(int key, std::uint32_t offset) { leads_.Record(key, offset); }
    bool Kana(unsigned char b1, unsigned char b2, std::uint32_t offset) {
      status_ = kana_.NoteKanaKey(b1, b2, offset);
      return status_.ok();
    }
    bool Kanji(int key, std::uint32_t offset) {
      if (keys_.Add(key, offset)) return true;
      status_ = keys_.status();
      return false;
    }
    const base::Status& status() const { return status_; }

   private:
    format::KanjiLeadTable& leads_;
    KanaGroupFiles& kana_;
    builder::StoreKeys& keys_;
    base::Status status_ = base::Status::Ok();
  };
  OneThreadKeys OneThreadSink(builder::StoreKeys& keys, base::Console&) {
    return OneThreadKeys(leads_, kana_files_, keys);
  }

  // A slice's keys. Relogging, only the kanji keys count: the Leads and
  // kana runs of the slice are known already.
  class SliceKeys {
   public:
    SliceKeys(builder::SliceScan& scan, JapaneseSlice& slice)
        : scan_(scan), slice_(slice), relogging_(scan.relogging) {}
    void Lead(int key, std::uint32_t offset) {
      if (!relogging_) slice_.leads.Record(key, offset);
    }
    bool Kana(unsigned char b1, unsigned char b2, std::uint32_t offset) {
      if (!relogging_) slice_.kana.Note(b1, b2, offset);
      return true;
    }
    bool Kanji(int key, std::uint32_t offset) { return scan_.Add(key, offset); }

   private:
    builder::SliceScan& scan_;
    JapaneseSlice& slice_;
    const bool relogging_;
  };
  SliceKeys SliceSink(builder::SliceScan& scan, std::size_t i) {
    return SliceKeys(scan, slices_[i]);
  }

  // The hooks of the parallel build (builder::NoSideKeys tells when each
  // is called): the slices' Leads and kana runs joined, and the group
  // files made and written on threads of their own while the scan and the
  // index go on.
  void EndOneThreadScan(std::uint32_t bytes) { leads_.Complete(bytes); }
  void BeginSlices(std::vector<builder::SliceScan>& scans,
                   builder::JoinedLists& lists, const base::MappedFile& dict);
  void EndSlice(std::size_t i, bool relogging) {
    if (!relogging) slices_[i].kana.Finish();
  }
  void SliceScanned(std::size_t i) {
    scanned_.fetch_or(std::uint32_t{1} << i, std::memory_order_acq_rel);
    scanned_.notify_one();
  }
  void EndScan() { make_files_.reset(); }
  void StartLogged();
  void Decide(bool holds) { join_.Decide(holds); }
  bool SideReady() { return join_.Written(); }
  void PrepareFromSlices(builder::JoinedLists& lists,
                         format::OffsetTable& table, base::Console& console);
  void EndParallel(const std::optional<base::Status>& built);

  base::Status WriteIndex(base::OutFile& index, format::OffsetTable& table,
                          builder::ListSource& lists, base::Console& console) {
    return WriteJapaneseIndex(index, table, *index_leads_, lists, *kana_,
                              console);
  }
  // The kanji section laid out by PrepareFromSlices(), then the rest.
  base::Status WriteFromSlices(base::OutFile& index, format::OffsetTable& table,
                               builder::JoinedLists& lists,
                               base::Console& console);

 private:
  // The one-thread scan's Leads and group files, and those the index
  // takes: the slices' once a parallel build goes on to write its index
  // from logged adds.
  format::KanjiLeadTable leads_;
  KanaGroupFiles kana_files_;
  const format::KanjiLeadTable* index_leads_ = &leads_;
  KanaGroupFiles* kana_ = &kana_files_;

  // The parallel build's.
  std::vector<JapaneseSlice> slices_;
  std::uint32_t dict_bytes_ = 0;
  format::KanjiLeadTable joined_leads_;
  // Making a group file takes far longer than writing its records: the
  // files of the runs that slices close are made while the others scan.
  GroupFilesAhead ahead_;
  std::atomic<std::uint32_t> scanned_{0};
  std::optional<base::SideTask> make_files_;
  KanaJoin join_;
  // The kanji section, laid out in memory while the kana side goes on.
  base::OutFile head_;
  base::Status laid_ = base::Status::Ok();
  KanjiMax kanji_;
};

// Builds the Japanese index of `request.dictionary` into `request.index`,
// with run files and kana group files in the current directory; the store
// spills once its budget is used up. Progress and closing lines go to
// `console`. A failure leaves every file written so far on disk and returns
// its message.
base::Status BuildJapaneseIndex(const builder::BuildRequest& request,
                                base::Console& console);

}  // namespace kantix

#endif  // KANTIX_JAPANESE_BUILDER_H_

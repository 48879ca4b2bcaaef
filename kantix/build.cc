#include "kantix/build.h"

#include <cstdint>
#include <string_view>

#include "kantix/japanese_index.h"
#include "kantix/kana_groups.h"
#include "kantix/kanji_keys.h"
#include "kantix/line_keys.h"
#include "store/bucket_store.h"
#include "store/dictionary.h"
#include "store/line_reader.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/run_files.h"

namespace kantix {
namespace {

constexpr store::BuilderTexts kTexts{"EDICT: ", "Kanji/Kana->English Lookup"};

// Where the keys of the scan go: the Lead table, the store (spilling when
// it is full) and the kana runs. The first failure stops the scan.
class ScanSink {
 public:
  ScanSink(KanjiLeadTable& leads, KanaRuns& kana, store::BucketStore& store,
           store::RunSet& runs, store::OffsetTable& table)
      : leads_(leads), kana_(kana), store_(store), runs_(runs), table_(table) {}

  void Lead(int key, std::uint32_t offset) { leads_.Record(key, offset); }
  bool Kana(unsigned char b1, unsigned char b2, std::uint32_t offset) {
    status_ = kana_.NoteKanaKey(b1, b2, offset);
    return status_.ok();
  }
  bool Kanji(int key, std::uint32_t offset) {
    if (store_.AddOffset(key, offset) == 0) return true;
    status_ = store::SpillAndAdd(store_, runs_, table_, key, offset);
    return status_.ok();
  }
  const store::Status& status() const { return status_; }

 private:
  KanjiLeadTable& leads_;
  KanaRuns& kana_;
  store::BucketStore& store_;
  store::RunSet& runs_;
  store::OffsetTable& table_;
  store::Status status_ = store::Status::Ok();
};

}  // namespace

store::Status BuildJapaneseIndex(const std::string& dict_path,
                                 const std::string& index_path,
                                 std::size_t budget, store::Console& console) {
  store::LineReader reader;
  store::Status s = store::OpenDictionary(reader, dict_path, kTexts);
  if (!s.ok()) return s;
  console.Printf("EDICT: Generating Index File %s for %s ...\n",
                 index_path.c_str(), dict_path.c_str());

  KanjiLeadTable leads;
  KanaRuns kana;
  store::BucketStore store(kJapaneseStore, budget);
  store::OffsetTable table(kJapaneseTableEntries, 0);
  store::RunSet runs(kJapaneseRuns, console);
  ScanSink sink(leads, kana, store, runs, table);
  std::uint32_t entries = 0;
  std::uint32_t lines = 0;
  store::LinePiece piece;
  while (reader.Next(&piece)) {
    console.Progress(static_cast<std::int32_t>(entries),
                     static_cast<std::int32_t>(lines));
    ++lines;
    int keys = TakeJapaneseKeys(piece.bytes, piece.offset, sink);
    if (keys < 0) return sink.status();
    entries += static_cast<std::uint32_t>(keys);
  }
  s = store::DictionaryEnd(reader, dict_path, kTexts);
  if (!s.ok()) return s;

  const std::uint32_t dictionary_length =
      static_cast<std::uint32_t>(reader.size());
  return store::WriteIndexFile(
      index_path, kTexts.prefix, store, runs, table, console,
      [&](store::OutFile& index, store::ListSource& lists) {
        leads.Complete(dictionary_length);
        return WriteJapaneseIndex(index, table, leads, lists, kana, console);
      });
}

}  // namespace kantix

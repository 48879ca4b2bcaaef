// KANTIX [dictionary [index]]: builds the Japanese index of an EDICT
// dictionary. Defaults "EDICT" and "KANTIX.DIC".
#include <cstdint>
#include <string>
#include <string_view>

#include "kantix/japanese_index.h"
#include "kantix/kana_groups.h"
#include "kantix/kanji_keys.h"
#include "store/bucket_store.h"
#include "store/console.h"
#include "store/dictionary.h"
#include "store/line_reader.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/run_files.h"

namespace kantix {
namespace {

constexpr store::BuilderTexts kTexts{"EDICT: ", "Kanji/Kana->English Lookup"};
constexpr unsigned char kFirstKanaHeadByte = 0xA4;
constexpr unsigned char kLastKanaHeadByte = 0xAF;

store::Status Build(const std::string& dict_path, const std::string& index_path,
                    store::Console& console) {
  store::LineReader reader;
  store::Status s = store::OpenDictionary(reader, dict_path, kTexts);
  if (!s.ok()) return s;
  console.Printf("EDICT: Generating Index File %s for %s ...\n", index_path.c_str(),
                 dict_path.c_str());

  KanjiLeadTable leads;
  KanaRuns kana;
  store::BucketStore store(kJapaneseStore, store::kDefaultStoreBudget);
  store::OffsetTable table(kJapaneseTableEntries, 0);
  store::RunSet runs(kJapaneseRuns, console);
  std::uint32_t entries = 0;
  std::uint32_t lines = 0;
  store::LinePiece piece;
  while (reader.Next(&piece)) {
    console.Progress(static_cast<std::int32_t>(entries),
                     static_cast<std::int32_t>(lines));
    ++lines;
    const std::string_view line = piece.bytes;
    const std::uint32_t offset = piece.offset;
    const unsigned char b0 = ByteAt(line, 0);
    if (b0 >= kFirstKanjiByte) {
      leads.Record(KanjiIndex(b0, ByteAt(line, 1)), offset);
    } else if (b0 >= kFirstKanaHeadByte && b0 <= kLastKanaHeadByte) {
      s = kana.NoteKanaKey(b0, ByteAt(line, 1), offset);
      if (!s.ok()) return s;
    }
    if (b0 <= kKeyThreshold) continue;
    const std::size_t reading = FindReading(line);
    WalkHeadwordKanji(line, [&](int key) {
      if (!s.ok() || !IsListedKanji(key)) return;
      if (store.AddOffset(key, offset) == 0) return;
      s = store::SpillAndAdd(store, runs, table, key, offset);
    });
    if (!s.ok()) return s;
    ++entries;
    if (reading != kNoReading) {
      s = kana.NoteKanaKey(ByteAt(line, reading), ByteAt(line, reading + 1), offset);
      if (!s.ok()) return s;
      ++entries;
    }
  }
  s = store::DictionaryEnd(reader, dict_path, kTexts);
  if (!s.ok()) return s;

  store::OutFile index;
  if (!index.Open(index_path)) {
    return store::Status::Error(store::Format(
        "EDICT: Can't open file %s for writting\n", index_path.c_str()));
  }
  leads.Complete(static_cast<std::uint32_t>(reader.size()));
  if (runs.count() == 0) {
    store::StoreLists lists(store);
    s = WriteJapaneseIndex(index, table, leads, lists, kana, console);
  } else {
    s = runs.Spill(store, table);
    if (s.ok()) {
      console.Printf("Now joining %d temporary files, please wait...\n",
                     runs.count());
      s = WriteJapaneseIndex(index, table, leads, runs, kana, console);
    }
  }
  if (s.ok()) s = index.Close();
  // The run files go only once the index is safely on disk.
  if (s.ok()) runs.Remove();
  return s;
}

}  // namespace
}  // namespace kantix

int main(int argc, char** argv) {
  store::Console console;
  store::Status s = kantix::Build(argc > 1 ? argv[1] : "EDICT",
                                  argc > 2 ? argv[2] : "KANTIX.DIC", console);
  if (!s.ok()) console.Write(s.message());
  console.Flush();
  return s.ok() ? 0 : 1;
}

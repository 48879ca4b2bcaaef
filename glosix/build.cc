#include "glosix/build.h"

#include <cstdint>
#include <string_view>

#include "glosix/english_index.h"
#include "glosix/gloss_words.h"
#include "store/bucket_store.h"
#include "store/dictionary.h"
#include "store/layout.h"
#include "store/line_reader.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/run_files.h"

namespace glosix {

namespace {

constexpr store::BuilderTexts kTexts{"GLOSIX: ", "English -> Kanji/KanaLookup"};
constexpr std::size_t kTraceAboveBytes = 400;

}  // namespace

store::Status BuildEnglishIndex(const std::string& dict_path,
                                const std::string& index_path, bool trace,
                                std::size_t budget, store::Console& console) {
  store::LineReader reader;
  store::Status s = store::OpenDictionary(reader, dict_path, kTexts);
  if (!s.ok()) return s;
  console.Printf(
      "GLOSIX: Generating English->Kana/Kanji Index File %s for %s..\n",
      index_path.c_str(), dict_path.c_str());

  store::BucketStore store(kEnglishStore, budget);
  store::OffsetTable table(kEnglishTableEntries, 0);
  store::RunSet runs(kEnglishRuns, console);
  std::uint32_t entries = 0;
  std::uint32_t lines = 0;
  char lowered[store::kMaxPieceBytes];
  store::LinePiece piece;
  while (reader.Next(&piece)) {
    console.Progress(static_cast<std::int32_t>(entries),
                     static_cast<std::int32_t>(lines));
    ++lines;
    const std::uint32_t offset = piece.offset;
    entries += static_cast<std::uint32_t>(CutGlossWords(
        piece.bytes, lowered, [&](std::string_view word, std::int32_t sum) {
          if (!s.ok() || !IsIndexedWord(word)) return;
          const int hash = EnglishBucket(sum);
          if (trace && store.Length(hash) > kTraceAboveBytes) {
            console.Printf("Add: os=%ld Hash=%d Len=%d -> %.*s\n",
                           static_cast<long>(offset), hash,
                           static_cast<int>(store.Length(hash)),
                           static_cast<int>(word.size()), word.data());
          }
          if (store.AddOffset(hash, offset) == 0) return;
          s = store::SpillAndAdd(store, runs, table, hash, offset);
        }));
    if (!s.ok()) return s;
  }
  s = store::DictionaryEnd(reader, dict_path, kTexts);
  if (!s.ok()) return s;

  return store::WriteIndexFile(
      index_path, kTexts.prefix, store, runs, table, console,
      [&](store::OutFile& index, store::ListSource& lists) {
        return WriteEnglishIndex(index, table, lists, console);
      });
}

}  // namespace glosix

/*
 * Builds the English index: the dictionary is cut into pieces, each piece into words, and the
 * piece's offset is added to the bucket of each indexed word. With several threads and no trace,
 * BuildInParallel scans slices of the dictionary and joins their lists, or hands the logged adds
 * to BuildFromLogs when the lists do not fit. Both report through `done` whether they took the
 * build over; if not, BuildEnglishIndex runs the one-thread scan from the start, spilling its
 * store to run files when an add is turned down. All three paths end in WriteEnglishIndex.
 */
#include "glosix/build.h"

#include <cstdint>
#include <string_view>
#include <vector>

#include "glosix/english_index.h"
#include "glosix/gloss_words.h"
#include "store/bucket_store.h"
#include "store/dictionary.h"
#include "store/layout.h"
#include "store/line_reader.h"
#include "store/logged_spills.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/parallel_scan.h"
#include "store/run_files.h"

namespace glosix {

namespace {

constexpr store::BuilderTexts kTexts{"GLOSIX: ", "English -> Kanji/KanaLookup"};
// Traced adds are printed only for lists already longer than this: at 400 bytes an add is silent,
// at 402 it is shown.
constexpr std::size_t kTraceAboveBytes = 400;

void PrintStart(const std::string& dict_path, const std::string& index_path,
                store::Console& console) {
  console.Printf(
      "GLOSIX: Generating English->Kana/Kanji Index File %s for %s..\n",
      index_path.c_str(), dict_path.c_str());
}

// The scan of one slice, piece by piece as the one-thread scan reads them.
// Relogging, it only logs the adds before the piece where logging began.
void ScanSlice(std::string_view dict, store::SliceScan& slice) {
  char lowered[store::kMaxPieceBytes];
  const bool relogging = slice.relogging;
  // For a slice from 0 to 1000 with logged_from 600, relogging covers the pieces that start below
  // 600; the later ones were logged the first time.
  const std::size_t end = relogging ? slice.logged_from : slice.end;
  for (std::size_t at = slice.begin; at < end;) {
    if (!relogging && !slice.WithinBudget(at)) return;
    // The piece is measured up to slice.end, not `end`, so relogging cuts the same pieces as the
    // first scan did.
    const std::string_view piece =
        dict.substr(at, store::PieceLength(dict.substr(at, slice.end - at)));
    // The offset counts from the start of the dictionary, not of the slice, so lists of different
    // slices join without adjustment.
    const auto offset = static_cast<std::uint32_t>(at);
    const int words = CutGlossWords(
        piece, lowered, [&](std::string_view word, std::int32_t sum) {
          // The callback cannot stop CutGlossWords, so once an add is refused it lets the piece's
          // other words pass unused.
          if (slice.refused || !IsIndexedWord(word)) return;
          slice.Add(EnglishBucket(sum), offset);
        });
    if (slice.refused) return;
    // One word count is kept per piece. Relogging adds none, because the first scan has already
    // stored them.
    if (!relogging) slice.keys.push_back(static_cast<std::uint16_t>(words));
    at += piece.size();
  }
}

// The parallel build where the one-thread scan spills: its spills, run
// files and join, from the adds that the slices logged. *done stays false,
// with nothing printed or written, when it would stop on a failure or a
// run file fails: the one-thread scan then shows it.
store::Status BuildFromLogs(std::string_view dict, const std::string& dict_path,
                            const std::string& index_path, std::size_t budget,
                            std::vector<store::SliceScan>& slices,
                            store::WholeDictionary& whole,
                            store::Console& console, bool* done) {
  store::LoggedSpills spills;
  store::RunSet runs(kEnglishRuns, console);
  // Planning and writing the runs come before anything is printed, so a failure here still leaves
  // the one-thread scan a clean start.
  if (!spills.Plan(slices, kEnglishStore, budget) || !spills.WriteRuns(runs))
    return store::Status::Ok();
  *done = true;
  PrintStart(dict_path, index_path, console);
  // Progress reads the dictionary and the slices, so it has to be written before the release below
  // gives them up.
  spills.WriteProgress(dict, slices, runs, console);
  store::SideTask release([&] { store::ReleaseScan(slices, whole); });
  store::OffsetTable table(kEnglishTableEntries, 0);
  return store::WriteIndexFile(
      index_path, kTexts.prefix, spills.left(), runs, table, console,
      [&](store::OutFile& index, store::ListSource& lists) {
        return WriteEnglishIndex(index, table, lists, console);
      },
      &spills);
}

// The build on `threads` threads. *done is false when it does not hold
// (the one-thread scan would stop on a failure, the dictionary is no
// regular file or too small for two slices): nothing was printed or
// written then.
store::Status BuildInParallel(const std::string& dict_path,
                              const std::string& index_path, std::size_t budget,
                              int threads, std::size_t least_slice,
                              store::Console& console, bool* done) {
  *done = false;
  store::WholeDictionary whole;
  // Ok with *done still false means "not built here", not success; the caller must look at `done`
  // before the status.
  if (!whole.Read(dict_path)) return store::Status::Ok();
  const std::string_view dict = whole.bytes();
  std::vector<store::SliceScan> slices =
      store::MakeSlices(dict, threads, least_slice);
  if (slices.empty()) return store::Status::Ok();
  store::JoinedLists lists;
  store::RunSlices(
      slices, kEnglishStore, budget,
      [dict](store::SliceScan& s) { ScanSlice(dict, s); }, lists, whole);
  // This test comes before the lists are used or anything is printed, so a dictionary that changed
  // goes to the one-thread scan.
  if (whole.changed()) return store::Status::Ok();
  // Lists that fit are written directly below; those that do not are rebuilt from the logs if
  // there are any, and otherwise left to the one-thread scan.
  if (!lists.fits()) {
    return lists.logged() ? BuildFromLogs(dict, dict_path, index_path, budget,
                                          slices, whole, console, done)
                          : store::Status::Ok();
  }
  store::SideTask release([&] { store::ReleaseScan(slices, whole); });

  *done = true;
  // From here on output has appeared, so a later error is returned as the build's result and no
  // second scan follows.
  PrintStart(dict_path, index_path, console);
  store::WriteProgress(slices, console);
  store::OffsetTable table(kEnglishTableEntries, 0);
  store::OutFile index;
  // A failed open is not handled here but passed on to WriteOpenedIndex with the path.
  const bool opened = index.OpenOver(index_path);
  return store::WriteOpenedIndex(
      index, opened, index_path, kTexts.prefix, lists,
      [&](store::OutFile& index, store::ListSource& lists) {
        return WriteEnglishIndex(index, table, lists, console);
      });
}

}  // namespace

store::Status BuildEnglishIndex(const std::string& dict_path,
                                const std::string& index_path, bool trace,
                                std::size_t budget, store::Console& console,
                                int threads, std::size_t least_slice) {
  // Opening comes first on every path, so a dictionary that cannot be opened is reported before
  // any thread starts. The parallel build reads the file by itself, which leaves this reader at
  // the start for the fallback.
  store::LineReader reader;
  store::Status s = store::OpenDictionary(reader, dict_path, kTexts);
  if (!s.ok()) return s;
  // The trace shows the store as a one-thread scan fills it.
  if (threads > 1 && !trace) {
    bool done = false;
    s = BuildInParallel(dict_path, index_path, budget, threads, least_slice,
                        console, &done);
    if (done) return s;
  }
  PrintStart(dict_path, index_path, console);

  store::BucketStore store(kEnglishStore, budget);
  store::OffsetTable table(kEnglishTableEntries, 0);
  store::RunSet runs(kEnglishRuns, console);
  std::uint32_t entries = 0;
  std::uint32_t lines = 0;
  char lowered[store::kMaxPieceBytes];
  store::LinePiece piece;
  while (reader.Next(&piece)) {
    // Shown before the piece is counted, so the first call reports 0 and 0.
    console.Progress(static_cast<std::int32_t>(entries),
                     static_cast<std::int32_t>(lines));
    ++lines;
    const std::uint32_t offset = piece.offset;
    // The total is CutGlossWords' own count; the callback returns nothing, so words that
    // IsIndexedWord rejects do not lower it.
    entries += static_cast<std::uint32_t>(CutGlossWords(
        piece.bytes, lowered, [&](std::string_view word, std::int32_t sum) {
          // After a failed spill the remaining words of the piece are skipped, and the check after
          // the call ends the build.
          if (!s.ok() || !IsIndexedWord(word)) return;
          const int hash = EnglishBucket(sum);
          if (trace && store.Length(hash) > kTraceAboveBytes) {
            console.Printf("Add: os=%ld Hash=%d Len=%d -> %.*s\n",
                           static_cast<long>(offset), hash,
                           static_cast<int>(store.Length(hash)),
                           static_cast<int>(word.size()), word.data());
          }
          // Zero means the offset is stored. Otherwise SpillAndAdd empties the store into a run
          // file and adds the same offset again, so it is not lost.
          if (store.AddOffset(hash, offset) == 0) return;
          s = store::SpillAndAdd(store, runs, table, hash, offset);
        }));
    if (!s.ok()) return s;
  }
  // Next returning false does not say why the reading stopped, so the end is checked before an
  // index is written.
  s = store::DictionaryEnd(reader, dict_path, kTexts);
  if (!s.ok()) return s;

  // What is still in memory after the last spill is joined with the runs; if nothing was spilled,
  // it is the whole index.
  store::StoreLists left(store);
  return store::WriteIndexFile(
      index_path, kTexts.prefix, left, runs, table, console,
      [&](store::OutFile& index, store::ListSource& lists) {
        return WriteEnglishIndex(index, table, lists, console);
      });
}

}  // namespace glosix

#include "kantix/build.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "kantix/japanese_index.h"
#include "kantix/kana_groups.h"
#include "kantix/kanji_keys.h"
#include "kantix/line_keys.h"
#include "store/bucket_store.h"
#include "store/dictionary.h"
#include "store/line_reader.h"
#include "store/logged_spills.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/parallel_scan.h"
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

void PrintStart(const std::string& dict_path, const std::string& index_path,
                store::Console& console) {
  console.Printf("EDICT: Generating Index File %s for %s ...\n",
                 index_path.c_str(), dict_path.c_str());
}

// One slice of the parallel scan: its store and counts, its Leads, and its
// kana runs in the order they end, the one still open at the slice's end
// last. Its own cache lines, as a SliceScan.
struct alignas(64) JapaneseSlice {
  KanjiLeadTable leads;
  SliceKanaRuns kana;
};

// Relogging, only the kanji keys count: the Leads and kana runs of the
// slice are known already.
class SliceSink {
 public:
  SliceSink(store::SliceScan& scan, JapaneseSlice& slice)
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
  store::SliceScan& scan_;
  JapaneseSlice& slice_;
  const bool relogging_;
};

// Relogging, it only logs the adds before the piece where logging began.
void ScanSlice(std::string_view dict, store::SliceScan& scan,
               JapaneseSlice& slice) {
  SliceSink sink(scan, slice);
  const bool relogging = scan.relogging;
  const std::size_t end = relogging ? scan.logged_from : scan.end;
  for (std::size_t at = scan.begin; at < end;) {
    if (!relogging && !scan.WithinBudget(at)) return;
    const std::string_view piece =
        dict.substr(at, store::PieceLength(dict.substr(at, scan.end - at)));
    const int keys =
        TakeJapaneseKeys(piece, static_cast<std::uint32_t>(at), sink);
    if (keys < 0) return;
    if (!relogging) scan.keys.push_back(static_cast<std::uint16_t>(keys));
    at += piece.size();
  }
  if (!relogging) slice.kana.Finish();
}

// The kana runs of all slices, as the one-thread scan finds them, written
// to the group files in the order they end. The run open at the end of the
// dictionary is left in progress.
store::Status JoinKanaRuns(const std::vector<JapaneseSlice>& slices,
                           KanaRuns& kana) {
  std::array<std::size_t, kKanaGroups> runs{};
  for (const JapaneseSlice& slice : slices) {
    for (std::size_t g = 0; g < runs.size(); ++g)
      runs[g] += slice.kana.runs_of_group[g];
  }
  kana.ReserveRecords(runs);
  KanaRun open;
  store::Status s = JoinSliceRuns(
      slices.size(),
      [&](std::size_t i) -> const SliceKanaRuns& { return slices[i].kana; },
      [&](const KanaRun& run) { return kana.CloseKanaRun(run); }, &open);
  if (!s.ok()) return s;
  if (open.group >= 0) kana.Resume(open);
  return kana.CloseGroupFilesBut(open.group);
}

// Makes ahead the group files of the runs that each slice closes, slice by
// slice as they finish their scans: bit i of `scanned` is set once slice i
// has. The run still open at a slice's end may go on into the next slice;
// its group is left to the join. Sets `done` at the end.
void MakeFilesAhead(const std::vector<JapaneseSlice>& slices,
                    std::atomic<std::uint32_t>& scanned, GroupFilesAhead& ahead,
                    std::atomic<bool>& done) {
  static_assert(store::kMaxScanThreads < 32);
  const std::uint32_t all = (std::uint32_t{1} << slices.size()) - 1;
  for (std::uint32_t seen = 0; seen != all;) {
    const std::uint32_t now = scanned.load(std::memory_order_acquire);
    if (now == seen) {
      scanned.wait(now, std::memory_order_acquire);
      continue;
    }
    for (std::size_t i = 0; i < slices.size(); ++i) {
      if (((now & ~seen) >> i & 1) == 0) continue;
      const SliceKanaRuns& kana = slices[i].kana;
      for (std::size_t r = 0; r < kana.closed(); ++r)
        ahead.Make(kana.runs[r].group);
    }
    seen = now;
  }
  done.store(true, std::memory_order_release);
  done.notify_all();
}

// The kana side of the parallel build, on a thread of its own from the
// moment the lists are known to fit (while they are copied and the kanji
// section is laid out) or to be logged: the runs joined and the group files
// written (it waits for the files made ahead, which it takes), and then,
// once the scan is known to hold (Decide()), the files that no record
// reaches any more removed, while the index is written.
struct KanaJoin {
  KanaRuns kana{KanaRuns::Copy::kFromMemory};
  std::atomic<bool> ahead_done{false};
  std::atomic<bool> written{false};
  std::atomic<int> decided{0};  // 1: the parallel build holds; 2: it does not
  store::Status joined = store::Status::Ok();
  std::optional<store::SideTask> task;

  void Start(const std::vector<JapaneseSlice>& slices) {
    task.emplace([this, &slices] {
      ahead_done.wait(false, std::memory_order_acquire);
      joined = JoinKanaRuns(slices, kana);
      std::vector<std::string> closed;
      if (joined.ok()) closed = kana.TakeClosedFiles();
      written.store(true, std::memory_order_release);
      written.notify_all();
      if (!joined.ok()) return;
      decided.wait(0, std::memory_order_acquire);
      if (decided.load(std::memory_order_acquire) != 1) return;
      for (const std::string& name : closed) std::remove(name.c_str());
    });
  }
  // Called once the scan is done, whether or not the join was begun.
  void Decide(bool holds) {
    decided.store(holds ? 1 : 2, std::memory_order_release);
    decided.notify_all();
  }
  // Whether the runs are joined and their files written.
  bool Written() {
    if (!task) return false;
    written.wait(false, std::memory_order_acquire);
    return joined.ok();
  }
  // Once the files it removes are gone.
  void Finish() {
    if (task) task->Join();
  }
  // The same at the end of a build whose outcome is `built`: where the
  // index failed, the group files stay on disk, as they are written again.
  void Finish(const store::Status& built) {
    Finish();
    if (!built.ok()) kana.PutBackClosedFiles();
  }
};

// The Leads of the whole dictionary of `dict_size` bytes: each kanji's from
// the first slice that recorded it.
KanjiLeadTable JoinLeads(const std::vector<JapaneseSlice>& slices,
                         std::size_t dict_size) {
  KanjiLeadTable leads = slices.front().leads;
  for (std::size_t i = 1; i < slices.size(); ++i)
    leads.TakeUnrecorded(slices[i].leads);
  leads.Complete(static_cast<std::uint32_t>(dict_size));
  return leads;
}

// The parallel build where the one-thread scan spills: its spills, run
// files and join, from the adds that the slices logged. False, with nothing
// printed and the index untouched, when the one-thread scan would stop on
// a failure, or a run file or a kana group file fails; else the build's
// outcome is in *result.
bool BuildFromLogs(std::string_view dict, const std::string& dict_path,
                   const std::string& index_path, std::size_t budget,
                   std::vector<store::SliceScan>& scans,
                   const std::vector<JapaneseSlice>& slices,
                   store::WholeDictionary& whole, KanaJoin& join,
                   store::Console& console, store::Status* result) {
  store::LoggedSpills spills;
  store::RunSet runs(kJapaneseRuns, console);
  if (!join.task) join.Start(slices);
  bool holds = spills.Plan(scans, kJapaneseStore, budget) &&
               spills.WriteRuns(runs);
  if (holds && !join.Written()) {
    runs.Remove();
    holds = false;
  }
  join.Decide(holds);
  if (!holds) return false;

  PrintStart(dict_path, index_path, console);
  spills.WriteProgress(dict, scans, runs, console);
  const std::size_t dict_size = dict.size();
  store::SideTask release([&] { store::ReleaseScan(scans, whole); });
  const KanjiLeadTable leads = JoinLeads(slices, dict_size);
  store::OffsetTable table(kJapaneseTableEntries, 0);
  *result = store::WriteIndexFile(
      index_path, kTexts.prefix, spills.left(), runs, table, console,
      [&](store::OutFile& index, store::ListSource& lists) {
        return WriteJapaneseIndex(index, table, leads, lists, join.kana,
                                  console);
      },
      &spills);
  join.Finish(*result);
  return true;
}

// The rest of the parallel build, once the slices are scanned and their
// lists fit, of a dictionary of `dict_size` bytes. False, with nothing
// printed and the index untouched, when a kana group file fails (or the
// join was never begun); else the build's outcome is in *result.
bool BuildFromSlices(const std::string& dict_path,
                     const std::string& index_path, std::size_t dict_size,
                     const std::vector<store::SliceScan>& scans,
                     store::JoinedLists& lists,
                     const std::vector<JapaneseSlice>& slices, KanaJoin& join,
                     store::Console& console, store::Status* result) {
  store::OffsetTable table(kJapaneseTableEntries, 0);
  store::OutFile head;
  KanjiMax kanji;
  const KanjiLeadTable leads = JoinLeads(slices, dict_size);
  head.OpenInMemory(table.size() * sizeof table[0] +
                    std::size_t{kKanjiRecords} * kLeadBytes + lists.bytes());
  // Laid out in memory, which cannot fail, while the kana side goes on.
  const store::Status laid =
      WriteKanjiSection(head, table, leads, lists, console, &kanji);
  if (!join.Written()) return false;

  PrintStart(dict_path, index_path, console);
  store::WriteProgress(scans, console);
  *result = laid;
  if (result->ok()) {
    // Opened as the one-thread scan opens it, once the group files are
    // written.
    store::OutFile index;
    const bool opened = index.OpenOver(index_path);
    *result = store::WriteOpenedIndex(
        index, opened, index_path, kTexts.prefix, lists,
        [&](store::OutFile& index, store::ListSource&) {
          store::Status s = index.Write(head.memory());
          if (!s.ok()) return s;
          return FinishJapaneseIndex(index, table, join.kana, false, kanji,
                                     console);
        });
  }
  join.Finish(*result);
  return true;
}

// The build on `threads` threads. *done is false when it does not hold (the
// one-thread scan would stop on a failure, the dictionary changed or is no
// regular file or too small for two slices, a kana group file or a run file
// failed): what the one-thread scan then does is all that is seen.
store::Status BuildInParallel(const std::string& dict_path,
                              const std::string& index_path, std::size_t budget,
                              int threads, std::size_t least_slice,
                              store::Console& console, bool* done) {
  *done = false;
  store::WholeDictionary whole;
  if (!whole.Read(dict_path)) return store::Status::Ok();
  const std::string_view dict = whole.bytes();
  std::vector<store::SliceScan> scans =
      store::MakeSlices(dict, threads, least_slice);
  if (scans.empty()) return store::Status::Ok();
  std::vector<JapaneseSlice> slices(scans.size());
  // The runs of a slice get their room before the threads start (about one
  // run in 64 bytes at most; more only costs a copy): a thread's first
  // allocation makes it a heap of its own, which maps memory, and each
  // mapping made while the others scan holds up their page faults.
  for (std::size_t i = 0; i < slices.size(); ++i)
    slices[i].kana.runs.reserve((scans[i].end - scans[i].begin) / 64 + 16);
  // Making a group file takes far longer than writing its records: the
  // files of the runs that slices close are made while the others scan.
  GroupFilesAhead ahead;
  std::atomic<std::uint32_t> scanned{0};
  KanaJoin join;
  join.kana.UseFilesMadeAhead(&ahead);
  store::JoinedLists lists;
  lists.WhenPlanned([&] {
    if (!whole.changed()) join.Start(slices);
  });
  {
    store::SideTask make_files(
        [&] { MakeFilesAhead(slices, scanned, ahead, join.ahead_done); });
    store::RunSlices(
        scans, kJapaneseStore, budget,
        [&](store::SliceScan& s) {
          ScanSlice(dict, s,
                    slices[static_cast<std::size_t>(&s - scans.data())]);
        },
        lists, whole,
        [&](std::size_t i) {
          scanned.fetch_or(std::uint32_t{1} << i, std::memory_order_acq_rel);
          scanned.notify_one();
        });
  }
  store::Status s = store::Status::Ok();
  if (!whole.changed() && lists.fits()) {
    join.Decide(true);
    const std::size_t dict_size = dict.size();
    store::SideTask release([&] { store::ReleaseScan(scans, whole); });
    *done = BuildFromSlices(dict_path, index_path, dict_size, scans, lists,
                            slices, join, console, &s);
  } else if (!whole.changed() && lists.logged()) {
    *done = BuildFromLogs(dict, dict_path, index_path, budget, scans, slices,
                          whole, join, console, &s);
  } else {
    join.Decide(false);
  }
  // A join begun for lists that then did not hold is let finish before its
  // files go.
  join.Finish();
  // Files made for a build that is not this one's would be left behind.
  if (*done) {
    ahead.RemoveUntaken();
  } else {
    ahead.RemoveAll();
  }
  return s;
}

}  // namespace

store::Status BuildJapaneseIndex(const std::string& dict_path,
                                 const std::string& index_path,
                                 std::size_t budget, store::Console& console,
                                 int threads, std::size_t least_slice) {
  store::LineReader reader;
  store::Status s = store::OpenDictionary(reader, dict_path, kTexts);
  if (!s.ok()) return s;
  if (threads > 1) {
    bool done = false;
    s = BuildInParallel(dict_path, index_path, budget, threads, least_slice,
                        console, &done);
    if (done) return s;
  }
  PrintStart(dict_path, index_path, console);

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
  store::StoreLists left(store);
  return store::WriteIndexFile(
      index_path, kTexts.prefix, left, runs, table, console,
      [&](store::OutFile& index, store::ListSource& lists) {
        leads.Complete(dictionary_length);
        return WriteJapaneseIndex(index, table, leads, lists, kana, console);
      });
}

}  // namespace kantix

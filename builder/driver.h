// The one driver of every build, GLOSIX's and KANTIX's: it opens the
// dictionary once, tries the parallel scan, falls back to the one-thread
// scan where that would not give the same bytes, and spills and joins. A
// builder gives only what is its own: the keys it takes from a piece, where
// they go besides the store, and its index writer.
//
// Theory of operation: why the parallel build writes the one-thread
// build's bytes, files and console.
//
// The one-thread scan reads the dictionary piece by piece (a line, or 1023
// bytes of a longer one) and hands each piece's keys to a BucketStore. When
// an add would pass the store's budget, the store is spilled to the next
// run file and emptied, and the add is made again. At the end the index is
// written from the store in one pass, or, after a last spill, from the run
// files joined in run order. The console shows a progress line before each
// piece, each spill's message and counters where it comes, and the
// writer's closing lines.
//
// 1. A piece's keys are a function of the piece alone: the key takers read
//    nothing outside it (format/gloss_words.h, format/line_keys.h). A slice
//    begins at a line start, so it holds whole pieces, and the pieces of the
//    slices one after the other are the one-thread scan's pieces, with the
//    same offsets and the same keys in the same order.
// 2. A list holds its offsets in dictionary order, each once. A slice store
//    keeps its lists the same way and a line lies in one slice, so bucket
//    b's list of the whole is the slices' lists of b one after the other,
//    never with a repeat (JoinedLists). That is the one-thread scan's list
//    whenever it never spilled.
// 3. Whether the one-thread scan spills is the budget rule, which needs only
//    the bytes of the lists: an add is refused when the bytes held plus the
//    list's new size pass the budget. Held never passes the bytes of all
//    spilled buckets and a list never passes the largest, so when their sum
//    fits the budget no add is refused (JoinedLists::fits()), and the
//    one-pass writer writes the joined lists.
// 4. Where they may not fit, the slices log their adds (key, offset) instead,
//    in scan order; a slice that finds the budget reached late logs from
//    there on, and logs the adds before in a second pass. LoggedSpills
//    replays the budget rule over the log, which needs only each list's size
//    and last offset: it finds where each spill falls and the lists of each
//    run file and of the store at the end, so the run files, the spills'
//    messages and the join are the one-thread scan's.
// 5. Every progress line is a function of the counts of the pieces before
//    it: each slice formats its own lines once the slices before it have
//    counted, and each spill's lines go after the line of its piece
//    (LoggedSpills::WriteProgress). Nothing is printed until the parallel
//    build is known to hold.
// 6. Where it cannot hold, nothing of it shows: a slice store that is full,
//    progress lines without memory, a dictionary that is no regular file or
//    changed while it was read, a spill that would fail (too many run files,
//    an add refused by an empty store), a run file or a kana group file that
//    fails before anything is printed. What it made is made new and taken
//    away again, and the one-thread scan runs from the start as if alone.
//    What fails once the first byte is printed (the index, the last spill,
//    the join) fails in the one-thread scan's code, with its messages.
// 7. KANTIX's Leads and kana runs are functions of the pieces in order too:
//    a slice's Lead of a kanji is its first line beginning with it, and the
//    first slice that has one gives the whole's (JoinLeads); a kana run open
//    at a slice's end goes on into the next slice when that one begins with
//    a run of its group (JoinSliceRuns).
#ifndef BUILDER_DRIVER_H_
#define BUILDER_DRIVER_H_

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/console.h"
#include "base/mapped_file.h"
#include "base/out_file.h"
#include "base/slices.h"
#include "base/status.h"
#include "base/threads.h"
#include "builder/bucket_store.h"
#include "builder/build_request.h"
#include "builder/dictionary.h"
#include "builder/joined_lists.h"
#include "builder/line_reader.h"
#include "builder/list_source.h"
#include "builder/logged_spills.h"
#include "builder/parallel_scan.h"
#include "builder/run_files.h"
#include "builder/scan_report.h"
#include "builder/slice_scan.h"
#include "format/line_pieces.h"
#include "format/offset_table.h"

namespace builder {

// Where the one-thread scan's keys go: the store, spilled to the next run
// file when it refuses an add. The first failure stops the scan.
class StoreKeys {
 public:
  StoreKeys(BucketStore& store, RunSet& runs, format::OffsetTable& table)
      : store_(store), runs_(runs), table_(table) {}
  // False when the store could not take it: status() tells why.
  bool Add(int key, std::uint32_t offset) {
    if (store_.AddOffset(key, offset) == 0) return true;
    status_ = SpillAndAdd(store_, runs_, table_, key, offset);
    return status_.ok();
  }
  const BucketStore& store() const { return store_; }
  base::Status& status() { return status_; }

 private:
  BucketStore& store_;
  RunSet& runs_;
  format::OffsetTable& table_;
  base::Status status_ = base::Status::Ok();
};

// What a builder gives the driver, besides the store: its texts, store
// settings and run layout; whether its scan may run on many threads; the
// keys of a piece (TakeKeys, whose result is the keys the piece counts for,
// or -1 when the sink stopped the scan) for a sink of the one-thread scan
// (whose status() tells why it stopped) and for a sink of a slice; its
// index writer, from any lists and from the slices' lists; and the hooks
// where its keys beside the store's (KANTIX's Leads and kana runs) follow
// the parallel scan (NoSideKeys below, where it has none).
template <typename B>
using OneThreadSinkOf = decltype(std::declval<B&>().OneThreadSink(
    std::declval<StoreKeys&>(), std::declval<base::Console&>()));
template <typename B>
using SliceSinkOf = decltype(std::declval<B&>().SliceSink(
    std::declval<SliceScan&>(), std::size_t{0}));

template <typename B>
concept Builder = requires(B& b, const B& cb, std::string_view piece,
                           std::uint32_t offset, OneThreadSinkOf<B>& one_thread,
                           SliceSinkOf<B>& slice, base::OutFile& out,
                           format::OffsetTable& table, ListSource& lists,
                           JoinedLists& joined, base::Console& console,
                           std::vector<SliceScan>& slices,
                           const base::MappedFile& dict,
                           const std::optional<base::Status>& built) {
  { B::kTexts } -> std::convertible_to<BuilderTexts>;
  { B::kStore } -> std::convertible_to<StoreSettings>;
  { B::kRuns } -> std::convertible_to<format::RunLayout>;
  { cb.ScansInParallel() } -> std::same_as<bool>;
  { B::TakeKeys(piece, offset, one_thread) } -> std::same_as<int>;
  { B::TakeKeys(piece, offset, slice) } -> std::same_as<int>;
  { one_thread.status() } -> std::convertible_to<const base::Status&>;
  { b.WriteIndex(out, table, lists, console) } -> std::same_as<base::Status>;
  {
    b.WriteFromSlices(out, table, joined, console)
    } -> std::same_as<base::Status>;
  // The hooks of the parallel scan, in the order the driver calls them.
  b.BeginSlices(slices, joined, dict);
  b.EndSlice(std::size_t{0}, false);
  b.SliceScanned(std::size_t{0});
  b.EndScan();
  b.StartLogged();
  b.Decide(false);
  { b.SideReady() } -> std::same_as<bool>;
  b.PrepareFromSlices(joined, table, console);
  b.EndParallel(built);
  b.EndOneThreadScan(offset);
};

// The hooks of a builder without keys beside the store's, as nothing.
struct NoSideKeys {
  // The scan is over on one thread; the dictionary has `bytes` bytes.
  void EndOneThreadScan(std::uint32_t /*bytes*/) {}
  // Before the threads start, with the slices of `dict` cut.
  void BeginSlices(std::vector<SliceScan>&, JoinedLists&,
                   const base::MappedFile&) {}
  // Slice i's scan, or its second pass (`relogging`), is over.
  void EndSlice(std::size_t /*i*/, bool /*relogging*/) {}
  // Slice i has scanned, on its thread; all have, after EndScan().
  void SliceScanned(std::size_t /*i*/) {}
  void EndScan() {}
  // The lists are to be written from the logged adds.
  void StartLogged() {}
  // Whether the lists of the parallel scan hold.
  void Decide(bool /*holds*/) {}
  // Whether the builder's own keys hold too, once its lists do.
  bool SideReady() { return true; }
  // The slices' lists are about to be written.
  void PrepareFromSlices(JoinedLists&, format::OffsetTable&, base::Console&) {}
  // The parallel build is over: `built` is its outcome, when it held.
  void EndParallel(const std::optional<base::Status>& /*built*/) {}
};

template <Builder B>
class Driver {
 public:
  Driver(const BuildRequest& request, B& builder, base::Console& console)
      : request_(request),
        builder_(builder),
        console_(console),
        table_(static_cast<std::size_t>(B::kRuns.table_entries), 0) {}

  // The build: on a failure every file written so far stays on disk and
  // the message is returned.
  base::Status Run() {
    base::Status s = OpenDictionary(reader_, request_.dictionary, B::kTexts);
    if (!s.ok()) return s;
    if (request_.threads > 1 && !builder_.ScansInParallel())
      report_.why = "the trace shows the one-thread scan's store";
    if (request_.threads > 1 && builder_.ScansInParallel()) {
      if (std::optional<base::Status> built = ScanInParallel()) {
        Report();
        return *built;
      }
    }
    report_.path = ScanReport::Path::kOneThread;
    Report();
    return ScanOnOneThread();
  }

 private:
  void Report() {
    if (request_.report != nullptr) *request_.report = report_;
  }

  void PrintStart() {
    console_.Printf(B::kTexts.start, request_.index.c_str(),
                    request_.dictionary.c_str());
  }

  // The index file from `left` (and the run files, when the store spilled),
  // by the builder's writer.
  base::Status WriteIndex(ListSource& left, RunSet& runs,
                          ListSource* joined = nullptr) {
    return WriteIndexFile(
        request_.index, B::kTexts.prefix, left, runs, table_, console_,
        [this](base::OutFile& index, ListSource& lists) {
          return builder_.WriteIndex(index, table_, lists, console_);
        },
        joined);
  }

  base::Status ScanOnOneThread() {
    PrintStart();
    BucketStore store(B::kStore, request_.budget);
    RunSet runs(B::kRuns, console_);
    StoreKeys keys(store, runs, table_);
    auto sink = builder_.OneThreadSink(keys, console_);
    std::uint32_t entries = 0;
    std::uint32_t lines = 0;
    LinePiece piece;
    while (reader_.Next(&piece)) {
      console_.Progress(static_cast<std::int32_t>(entries),
                        static_cast<std::int32_t>(lines));
      ++lines;
      const int n = B::TakeKeys(piece.bytes, piece.offset, sink);
      if (n < 0) return sink.status();
      entries += static_cast<std::uint32_t>(n);
    }
    base::Status s = DictionaryEnd(reader_, request_.dictionary, B::kTexts);
    if (!s.ok()) return s;
    builder_.EndOneThreadScan(static_cast<std::uint32_t>(reader_.size()));
    StoreLists left(store);
    return WriteIndex(left, runs);
  }

  // The pieces of one slice, as the one-thread scan reads them; relogging,
  // only those before the piece where logging began.
  void ScanSlice(std::string_view dict, SliceScan& slice, std::size_t i) {
    auto sink = builder_.SliceSink(slice, i);
    const bool relogging = slice.relogging;
    const std::size_t end = slice.scan_end();
    for (std::size_t at = slice.begin; at < end;) {
      if (!relogging && !slice.WithinBudget(at)) return;
      const std::string_view piece =
          dict.substr(at, format::PieceLength(dict.substr(at, slice.end - at)));
      const int keys = B::TakeKeys(piece, static_cast<std::uint32_t>(at), sink);
      if (keys < 0) return;
      if (!relogging) slice.keys.push_back(static_cast<std::uint16_t>(keys));
      at += piece.size();
    }
    builder_.EndSlice(i, relogging);
  }

  // The build on many threads, or nothing when it does not hold: nothing
  // was printed or left on disk then.
  std::optional<base::Status> ScanInParallel() {
    base::MappedFile dict;
    report_.why = "the dictionary is not a regular file";
    if (!MapDictionary(reader_, &dict)) return std::nullopt;
    std::vector<SliceScan> slices =
        MakeSlices(dict.bytes(), request_.threads, request_.least_slice);
    report_.why = "the dictionary is too small for two slices";
    if (slices.empty()) return std::nullopt;
    JoinedLists lists;
    builder_.BeginSlices(slices, lists, dict);
    report_.slices = slices.size();
    report_.threads =
        SliceRunner(B::kStore, request_.budget)
            .Run(
                slices, dict, lists,
                [&](SliceScan& s) {
                  ScanSlice(dict.bytes(), s,
                            static_cast<std::size_t>(&s - slices.data()));
                },
                [this](std::size_t i) { builder_.SliceScanned(i); });
    builder_.EndScan();
    std::optional<base::Status> built;
    if (!dict.damaged() && lists.fits()) {
      report_.path = ScanReport::Path::kSlices;
      report_.why = "a kana group file could not be written";
      built = WriteFromSlices(slices, lists, dict);
    } else if (!dict.damaged() && lists.logged()) {
      report_.path = ScanReport::Path::kLoggedSpills;
      report_.why = "a spill, a run file or a kana group file would fail";
      built = WriteFromLogs(slices, dict);
    } else {
      report_.why = dict.damaged()
                        ? "the dictionary changed while it was read"
                        : "the slices' lists could not be held or logged";
      builder_.Decide(false);
    }
    builder_.EndParallel(built);
    return built;
  }

  // The slices' lists fit: the index written from them in one pass.
  std::optional<base::Status> WriteFromSlices(std::vector<SliceScan>& slices,
                                              JoinedLists& lists,
                                              base::MappedFile& dict) {
    builder_.Decide(true);
    base::SideTask release([&] { ReleaseScan(slices, dict); });
    builder_.PrepareFromSlices(lists, table_, console_);
    if (!builder_.SideReady()) return std::nullopt;
    PrintStart();
    WriteProgress(slices, console_);
    base::OutFile index;
    const bool opened = index.OpenOver(request_.index);
    return WriteOpenedIndex(index, opened, request_.index, B::kTexts.prefix,
                            lists, [&](base::OutFile& index, ListSource&) {
                              return builder_.WriteFromSlices(index, table_,
                                                              lists, console_);
                            });
  }

  // The one-thread scan spills: its spills, run files and join, from the
  // adds that the slices logged. Nothing, with nothing printed and no file
  // left, when it would stop on a failure or a run file fails.
  std::optional<base::Status> WriteFromLogs(std::vector<SliceScan>& slices,
                                            base::MappedFile& dict) {
    LoggedSpills spills;
    RunSet runs(B::kRuns, console_);
    builder_.StartLogged();
    bool holds = spills.Plan(slices, B::kStore, request_.budget) &&
                 spills.WriteRuns(runs);
    if (holds && !builder_.SideReady()) {
      runs.Remove();
      holds = false;
    }
    builder_.Decide(holds);
    if (!holds) return std::nullopt;
    PrintStart();
    spills.WriteProgress(dict.bytes(), slices, runs, console_);
    base::SideTask release([&] { ReleaseScan(slices, dict); });
    return WriteIndex(spills.left(), runs, &spills);
  }

  const BuildRequest& request_;
  B& builder_;
  base::Console& console_;
  ScanReport report_;
  LineReader reader_;
  // The one table of the build: of every run file it spills and of the
  // index, in turn.
  format::OffsetTable table_;
};

}  // namespace builder

#endif  // BUILDER_DRIVER_H_

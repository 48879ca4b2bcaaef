// Kana reading groups: the stretches of the dictionary whose lines begin
// their headword or their reading with the same kana.
//
// A text begins with a kana key when its first byte is 0xA4 (hiragana) or
// 0xA5 (katakana) and its second is 0xA1 or above; the key's group is the
// second byte less 0xA1 (0 to 94), so a hiragana and the katakana of the same
// cell share a group. A kana run is a longest series of consecutive keys of
// one group, in scan order; a text without a key neither starts nor ends one.
//
// Every finished run is appended, as a 6-byte record, to its group's file
// "EdicKana.%03d" in the current directory: at once by the one-thread scan,
// in the same order once the parallel scan has joined its slices' runs:
//
//   offset  size  field
//   0       3     Start: offset of the run's first line (DictOffset24)
//   3       3     End: offset of the run's last line, plus 2
//
// The lines that begin in [Start, End) are exactly the run's lines. A group
// file is created ("wb", replacing a file left by an earlier run) by its
// group's first record and stays open, buffered, until the kana section
// copies its records into the index and deletes it; whatever way the
// program ends, the files on disk hold every record written so far.
#ifndef KANTIX_KANA_GROUPS_H_
#define KANTIX_KANA_GROUPS_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/coding.h"
#include "store/console.h"
#include "store/offset_table.h"
#include "store/out_file.h"
#include "store/status.h"

namespace kantix {

inline constexpr int kKanaGroups = 100;  // table entries 6400 to 6499
inline constexpr int kFirstKanaEntry = 6400;
inline constexpr int kKanaRecordBytes = 6;

// The 62 bytes that end every Japanese index file.
inline constexpr char kTrailingNotice[] =
    "KANTIX.DIC - Kanji/Kana index of EDICT - (c) KANTIX developers";
static_assert(sizeof kTrailingNotice - 1 == 62);

// The group of a text that begins with b1 b2, or -1 when it has no key.
inline int KanaGroup(unsigned char b1, unsigned char b2) {
  if ((b1 != 0xA4 && b1 != 0xA5) || b2 < 0xA1) return -1;
  return b2 - 0xA1;
}

// A finished kana run: the group, Start and End of its record.
struct KanaRun {
  int group;
  std::uint32_t start;
  std::uint32_t end;
};

// The kana run in progress, fed key by key in scan order.
class KanaRunTracker {
 public:
  // Takes the text b1 b2 of a line at `line_offset`. True, with the run in
  // *finished, when it ends the run in progress.
  bool Note(unsigned char b1, unsigned char b2, std::uint32_t line_offset,
            KanaRun* finished);
  // True, with the run in *finished, when a run was in progress; afterwards
  // none is.
  bool Finish(KanaRun* finished);
  // Makes `run` the run in progress, as if its keys had been noted.
  void Resume(const KanaRun& run) { current_ = run; }

 private:
  KanaRun current_{-1, 0, 0};
};

// The kana runs of one slice of a scan (consecutive lines), in the order
// they end: the run still in progress at the slice's end, when there is
// one, last.
struct SliceKanaRuns {
  KanaRunTracker tracker;
  std::vector<KanaRun> runs;
  bool open_at_end = false;  // runs.back() is still in progress
  // The runs of each group: a join of the slices has at most their sum.
  std::array<std::uint32_t, kKanaGroups> runs_of_group{};

  void Note(unsigned char b1, unsigned char b2, std::uint32_t line_offset) {
    KanaRun finished;
    if (tracker.Note(b1, b2, line_offset, &finished)) Add(finished);
  }
  // At the slice's end.
  void Finish() {
    KanaRun open;
    if (tracker.Finish(&open)) {
      Add(open);
      open_at_end = true;
    }
  }
  void Add(const KanaRun& run) {
    runs.push_back(run);
    ++runs_of_group[static_cast<std::size_t>(run.group)];
  }
  // The runs that end inside the slice: all but one still in progress.
  std::size_t closed() const { return runs.size() - (open_at_end ? 1 : 0); }
};

// The runs of `n` consecutive slices (slice(i) the i-th) as one scan of
// them all finds them: close(run) for every finished run, in the order
// they end, until one fails. A run in progress at the end of a slice goes
// on into the next when that one's first run is of its group. The run in
// progress at the end of the last slice is left in *open (group -1 when
// there is none). A template, so that `close`, called for each of the tens
// of thousands of runs of a dictionary, is inlined.
template <typename SliceAt, typename Close>
store::Status JoinSliceRuns(std::size_t n, SliceAt&& slice, Close&& close,
                            KanaRun* open) {
  KanaRun carry{-1, 0, 0};
  *open = carry;
  for (std::size_t i = 0; i < n; ++i) {
    const SliceKanaRuns& runs = slice(i);
    if (runs.runs.empty()) continue;
    std::size_t r = 0;
    if (carry.group >= 0) {
      if (runs.runs.front().group == carry.group) {
        // The carried run goes on: it ends where this slice's first does.
        KanaRun joined = runs.runs.front();
        joined.start = carry.start;
        carry = {-1, 0, 0};
        if (runs.runs.size() == 1 && runs.open_at_end) {
          carry = joined;
          continue;
        }
        store::Status s = close(joined);
        if (!s.ok()) return s;
        r = 1;
      } else {
        store::Status s = close(carry);
        if (!s.ok()) return s;
        carry = {-1, 0, 0};
      }
    }
    for (; r < runs.closed(); ++r) {
      store::Status s = close(runs.runs[r]);
      if (!s.ok()) return s;
    }
    if (runs.open_at_end) carry = runs.runs.back();
  }
  *open = carry;
  return store::Status::Ok();
}

// Group files made before the runs that go into them are known, while
// the parallel scan goes on: each made new (never over a file that is
// there) and empty, and handed to KanaRuns when its group's first record
// comes. Should the build give up the parallel scan, RemoveAll() takes them
// all away again, so that the one-thread scan finds the directory as it
// was.
class GroupFilesAhead {
 public:
  GroupFilesAhead() { fds_.fill(-1); }
  ~GroupFilesAhead();
  GroupFilesAhead(const GroupFilesAhead&) = delete;
  GroupFilesAhead& operator=(const GroupFilesAhead&) = delete;

  // Makes the file of `group`, unless it was made or tried already; a file
  // that cannot be made new is left to KanaRuns.
  void Make(int group);
  // The made file of `group`, open, or -1; from then on the taker's.
  int Take(int group);
  // Removes every file made, taken or not.
  void RemoveAll() { Remove(true); }
  // Removes the files made that nobody took.
  void RemoveUntaken() { Remove(false); }

 private:
  void Remove(bool taken_too);

  std::array<int, kKanaGroups> fds_;
  std::array<bool, kKanaGroups> tried_{};
  std::array<bool, kKanaGroups> made_{};
};

// The kana runs of a build and their group files.
class KanaRuns {
 public:
  // How the kana section gets each group's records: read back from its
  // file, as the one-thread scan does, or from a copy kept in memory (the
  // parallel scan, which has them all at hand: its records go to the files
  // only at CloseGroupFilesBut(), each file written at once).
  enum class Copy { kFromFiles, kFromMemory };
  explicit KanaRuns(Copy copy = Copy::kFromFiles);
  KanaRuns(const KanaRuns&) = delete;
  KanaRuns& operator=(const KanaRuns&) = delete;

  // NoteKanaKey: the text at a headword or reading begins with b1 b2; the
  // line that holds it begins at `line_offset`. Fails when a group file
  // cannot be created or written.
  store::Status NoteKanaKey(unsigned char b1, unsigned char b2,
                            std::uint32_t line_offset);

  // WriteKanaSection: closes the run in progress, appends every group's
  // records to `index` (group 0 first) and then the trailing notice, sets
  // table entries 6400 to 6499 to where each group begins, and, once all of
  // it is flushed to the file, deletes the group files it copied; on a
  // failure they all stay. Leaves the largest group's size in bytes and its
  // number in *max_len and *max_char (*max_char unchanged without records).
  store::Status WriteKanaSection(store::OutFile& index,
                                 store::OffsetTable& table,
                                 store::Console& console, std::int64_t* max_len,
                                 std::int64_t* max_char);

  // Bytes written so far to the group's file.
  std::uint32_t byte_count(int group) const { return byte_count_[group]; }

  // For the parallel scan, which finds the runs before it writes them: a
  // finished run appended to its group's file, as NoteKanaKey appends it,
  // and the run still in progress at the end of the dictionary.
  store::Status CloseKanaRun(const KanaRun& run) {
    if (deferred_) {
      KeepRun(run);
      return store::Status::Ok();
    }
    return WriteRun(run);
  }
  void Resume(const KanaRun& run) { tracker_.Resume(run); }
  // With records kept in memory, room for runs[g] more records of each
  // group g, so that keeping them never moves them.
  void ReserveRecords(const std::array<std::size_t, kKanaGroups>& runs);
  // With records kept in memory (kFromMemory), the first call writes the
  // file of every group and closes all but that of `open_group` (-1 for
  // none), which no record may reach any more: the kana section then has
  // only the index to write. The files are made in the order of their
  // groups' first records, as the one-thread scan makes them. Otherwise,
  // and later, the files are written as the runs end, and it does nothing.
  store::Status CloseGroupFilesBut(int open_group);
  // A group's file is taken from `ahead` when it has one there.
  void UseFilesMadeAhead(GroupFilesAhead* ahead) { ahead_ = ahead; }
  // Once CloseGroupFilesBut() has written the files: the names of those it
  // closed, which the caller then removes itself, at once, rather than
  // WriteKanaSection once the index holds their records (removing them
  // takes a millisecond). Should the index fail, PutBackClosedFiles()
  // writes them again from memory, so that they stay on disk as they would
  // have. The file still open is removed by WriteKanaSection as before.
  std::vector<std::string> TakeClosedFiles();
  void PutBackClosedFiles();

 private:
  // Opens the group's file into files_: the one made ahead, or else a new
  // one, replacing a file that is there.
  store::Status OpenGroupFile(int group);
  // The run's record kept in memory only, until CloseGroupFilesBut.
  void KeepRun(const KanaRun& run) {
    const std::size_t slot = static_cast<std::size_t>(run.group);
    if (byte_count_[slot] == 0) first_used_.push_back(run.group);
    byte_count_[slot] += kKanaRecordBytes;
    std::vector<std::uint8_t>& kept = kept_[slot];
    const std::size_t at = kept.size();
    kept.resize(at + kKanaRecordBytes);
    store::EncodeFixed24(kept.data() + at, run.start);
    store::EncodeFixed24(kept.data() + at + 3, run.end);
  }
  // The run's record appended to its group's file, and kept in memory with
  // kFromMemory.
  store::Status WriteRun(const KanaRun& run);

  const Copy copy_;
  bool deferred_;  // records kept in memory only, until CloseGroupFilesBut
  std::vector<int> first_used_;  // groups in the order of their first record
  GroupFilesAhead* ahead_ = nullptr;
  std::vector<int> closed_;  // the groups whose files CloseGroupFilesBut closed
  std::array<bool, kKanaGroups> taken_{};  // closed_ taken by TakeClosedFiles
  KanaRunTracker tracker_;
  std::array<std::uint32_t, kKanaGroups> byte_count_{};
  std::array<std::vector<std::uint8_t>, kKanaGroups> kept_;  // kFromMemory
  std::array<std::unique_ptr<store::OutFile>, kKanaGroups> files_;
};

}  // namespace kantix

#endif  // KANTIX_KANA_GROUPS_H_

// The kana group files of a build: each finished kana run (format/
// kana_runs.h) is appended as its 6-byte record to its group's file
// "EdicKana.%03d" in the current directory: at once by the one-thread scan,
// in the same order once the parallel scan has joined its slices' runs.
//
// A group file is created ("wb", replacing a file left by an earlier run) by
// its group's first record and stays open, buffered, until the kana section
// copies its records into the index and deletes it; whatever way the
// program ends, the files on disk hold every record written so far.
#ifndef KANTIX_KANA_GROUP_FILES_H_
#define KANTIX_KANA_GROUP_FILES_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/coding.h"
#include "base/console.h"
#include "base/out_file.h"
#include "base/status.h"
#include "format/kana_runs.h"
#include "format/offset_table.h"

namespace kantix {

// Group files made before the runs that go into them are known, while
// the parallel scan goes on: each made new (never over a file that is
// there) and empty, and handed to KanaGroupFiles when its group's first record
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
  // that cannot be made new is left to KanaGroupFiles.
  void Make(int group);
  // The made file of `group`, open, or -1; from then on the taker's.
  int Take(int group);
  // Removes every file made, taken or not.
  void RemoveAll() { Remove(true); }
  // Removes the files made that nobody took.
  void RemoveUntaken() { Remove(false); }

 private:
  void Remove(bool taken_too);

  std::array<int, format::kKanaGroups> fds_;
  std::array<bool, format::kKanaGroups> tried_{};
  std::array<bool, format::kKanaGroups> made_{};
};

// The kana runs of a build and their group files.
class KanaGroupFiles {
 public:
  // Where the records of the runs go as they end. The one-thread scan
  // writes them to their files at once and the kana section reads them
  // back (kFiles). The parallel scan has them all at hand and keeps them in
  // memory (kMemory): the first CloseGroupFilesBut() writes each file at
  // once, later runs go to both, and the kana section copies them from
  // memory.
  enum class Records { kFiles, kMemory };
  explicit KanaGroupFiles(Records records = Records::kFiles);
  KanaGroupFiles(const KanaGroupFiles&) = delete;
  KanaGroupFiles& operator=(const KanaGroupFiles&) = delete;

  // NoteKanaKey: the text at a headword or reading begins with b1 b2; the
  // line that holds it begins at `line_offset`. Fails when a group file
  // cannot be created or written.
  base::Status NoteKanaKey(unsigned char b1, unsigned char b2,
                           std::uint32_t line_offset);

  // WriteKanaSection: closes the run in progress, appends every group's
  // records to `index` (group 0 first) and then the trailing notice, sets
  // table entries 6400 to 6499 to where each group begins, and, once all of
  // it is flushed to the file, deletes the group files it copied; on a
  // failure they all stay. Leaves the largest group's size in bytes and its
  // number in *max_len and *max_char (*max_char unchanged without records).
  base::Status WriteKanaSection(base::OutFile& index,
                                format::OffsetTable& table,
                                base::Console& console, std::int64_t* max_len,
                                std::int64_t* max_char);

  // Bytes of the group's records so far.
  std::uint32_t byte_count(int group) const { return byte_count_[group]; }

  // For the parallel scan, which finds the runs before it writes them: a
  // finished run, as NoteKanaKey ends it, and the run still in progress at
  // the end of the dictionary.
  base::Status CloseKanaRun(const format::KanaRun& run) {
    if (stage_ == Stage::kMemoryOnly) {
      KeepRun(run);
      return base::Status::Ok();
    }
    return WriteRun(run);
  }
  void Resume(const format::KanaRun& run) { tracker_.Resume(run); }
  // With kMemory, room for runs[g] more records of each group g, so that
  // keeping them never moves them.
  void ReserveRecords(const std::array<std::size_t, format::kKanaGroups>& runs);
  // With kMemory, the first call writes the file of every group and closes
  // all but that of `open_group` (-1 for none), which no record may reach
  // any more: the kana section then has only the index to write. The files
  // are made in the order of their groups' first records, as the one-thread
  // scan makes them. Otherwise, and later, it does nothing.
  base::Status CloseGroupFilesBut(int open_group);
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
  // kFiles: records in the files. kMemoryOnly: kMemory until the files are
  // written. kMemoryAndFiles: kMemory once they are.
  enum class Stage { kFiles, kMemoryOnly, kMemoryAndFiles };

  // Opens the group's file into files_: the one made ahead, or else a new
  // one, replacing a file that is there.
  base::Status OpenGroupFile(int group);
  // The run's record kept in memory.
  void KeepRun(const format::KanaRun& run) {
    const std::size_t slot = static_cast<std::size_t>(run.group);
    if (byte_count_[slot] == 0) first_used_.push_back(run.group);
    byte_count_[slot] += format::kKanaRecordBytes;
    std::vector<std::uint8_t>& kept = kept_[slot];
    const std::size_t at = kept.size();
    kept.resize(at + format::kKanaRecordBytes);
    format::EncodeKanaRecord(kept.data() + at, run);
  }
  // The run's record appended to its group's file, and kept in memory
  // with kMemory.
  base::Status WriteRun(const format::KanaRun& run);

  Stage stage_;
  std::vector<int> first_used_;  // groups in the order of their first record
  GroupFilesAhead* ahead_ = nullptr;
  std::vector<int> closed_;  // the groups whose files CloseGroupFilesBut closed
  // closed_ taken by TakeClosedFiles
  std::array<bool, format::kKanaGroups> taken_{};
  format::KanaRunTracker tracker_;
  std::array<std::uint32_t, format::kKanaGroups> byte_count_{};
  std::array<std::vector<std::uint8_t>, format::kKanaGroups> kept_;  // kMemory
  std::array<std::unique_ptr<base::OutFile>, format::kKanaGroups> files_;
};

}  // namespace kantix

#endif  // KANTIX_KANA_GROUP_FILES_H_

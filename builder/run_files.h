// Run files: the store spilled to disk when its budget is used up, and the
// join of all run files, bucket by bucket, into the index file.
//
// The layout of a run file is in format/run_file.h.
//
// The join hands out bucket i's list as the slices of all run files
// concatenated in run order. It does no duplicate suppression: an offset
// added to a bucket both before and after a spill appears twice in a row.
#ifndef BUILDER_RUN_FILES_H_
#define BUILDER_RUN_FILES_H_

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/console.h"
#include "base/out_file.h"
#include "base/status.h"
#include "builder/bucket_store.h"
#include "builder/list_source.h"
#include "format/offset_table.h"
#include "format/run_file.h"

namespace builder {

// A spill that would be the 100th is never made: the 99th stops the run.
inline constexpr int kMaxRunFiles = 99;

class RunSet : public ListSource {
 public:
  RunSet(const format::RunLayout& settings, base::Console& console);
  // Closes the streams still open; the run files stay on disk.
  ~RunSet() override;
  RunSet(const RunSet&) = delete;
  RunSet& operator=(const RunSet&) = delete;

  // SpillStore: writes buckets 0 to N-1 to run file count(), in the current
  // directory, empties the store and reopens the file for the join. Uses
  // `table` to build the file's table. On a failure the files written so far
  // stay on disk; the 99th file is written whole and then reported as
  // "Too many temporary files!".
  base::Status Spill(BucketStore& store, format::OffsetTable& table);
  // The same from lists that no store holds, left as they are.
  base::Status Spill(ListSource& lists, format::OffsetTable& table);
  // The same spill from lists found without a store (list_of(i): bucket
  // i's list), to run file n made new (*made: whether it was), with nothing
  // printed: safe on many threads at once. AddWritten(n) then takes it for the
  // join as Spill() does, in order, and ShowSpill(n) prints what Spill()
  // prints for it when it goes well.
  base::Status SpillLists(
      int n, const std::function<std::span<const std::uint8_t>(int)>& list_of,
      bool* made) const;
  base::Status AddWritten(int n);
  void ShowSpill(int n);
  // The name of run file n.
  std::string Name(int n) const;

  int count() const { return static_cast<int>(runs_.size()); }

  // The joined list of `bucket`. A run file that is shorter than its table
  // or whose table is not of the layout is reported by name.
  base::Status List(int bucket, std::span<const std::uint8_t>* list) override;
  bool joining() const override { return true; }

  // Closes every run file and deletes it by the name it was created under.
  void Remove();

 private:
  struct Run {
    std::string name;
    std::FILE* in = nullptr;
    std::vector<std::uint32_t> table;
    std::uint64_t position = 0;
  };

  base::Status LoadTable(Run& run);
  // A run file's table and lists; `table` builds its table.
  base::Status WriteRun(
      base::OutFile& out, format::OffsetTable& table,
      const std::function<std::span<const std::uint8_t>(int)>& list_of) const;
  // Reopens the run file for the join.
  base::Status Keep(const std::string& name);

  format::RunLayout settings_;
  base::Console& console_;
  std::string counters_;  // what ShowSpill prints after its line
  std::vector<Run> runs_;
  bool tables_loaded_ = false;
  std::vector<std::uint8_t> joined_;
};

// The last step of a build: writes the index file at `index_path` with
// `write_layout`, from `left` (the lists the store holds at the end) in one
// pass when it never spilled, else, after a last spill of `left`, from the
// run files, or from `joined` when given (the same lists at hand in
// memory); closes it, and only then deletes the run files. `prefix` begins
// the message when the file cannot be created. On a failure every file
// written so far stays on disk.
base::Status WriteIndexFile(
    const std::string& index_path, const char* prefix, ListSource& left,
    RunSet& runs, format::OffsetTable& table, base::Console& console,
    const std::function<base::Status(base::OutFile& index, ListSource& lists)>&
        write_layout,
    ListSource* joined = nullptr);

// The same last step after a parallel scan, with `index` opened already
// (`opened`: whether the open went well; when it did not, the failure is
// told as above): the index from `lists`, the slices of the scan, and
// closed.
base::Status WriteOpenedIndex(
    base::OutFile& index, bool opened, const std::string& index_path,
    const char* prefix, ListSource& lists,
    const std::function<base::Status(base::OutFile& index, ListSource& lists)>&
        write_layout);

// What the drivers do when store.AddOffset(bucket, offset) refused: spill
// the store and add once more. A second refusal (only a failing allocator or
// a budget below one entry can give it, the store being empty) is
// "Out of memory!": no occurrence is dropped silently.
base::Status SpillAndAdd(BucketStore& store, RunSet& runs,
                         format::OffsetTable& table, int bucket,
                         std::uint32_t offset);

}  // namespace builder

#endif  // BUILDER_RUN_FILES_H_

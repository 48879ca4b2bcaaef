/*
 * Writes bucket lists to numbered temporary files and later hands them back joined, bucket by
 * bucket, to the code that lays out the index. A spill goes through WriteRun(), which puts a table
 * of offsets before the lists, and Keep(), which reopens the file and appends it to runs_; that
 * order is the order of the join. The first List() call loads the tables of the runs present then,
 * so every run must be added before it. WriteIndexFile() chooses between writing straight from the
 * remaining lists and spilling them as a last run to join.
 */
#include "builder/run_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/coding.h"
#include "base/out_file.h"

namespace builder {

RunSet::RunSet(const format::RunLayout& settings, base::Console& console)
    : settings_(settings), console_(console) {}

RunSet::~RunSet() {
  for (Run& run : runs_) {
    if (run.in != nullptr) std::fclose(run.in);
  }
}

namespace {

constexpr const char kSpillLine[] = "\nWritting to temporary file: %s\n";

}  // namespace

std::string RunSet::Name(int n) const {
  return format::NumberedName(settings_.name_pattern, n);
}

base::Status RunSet::Spill(BucketStore& store, format::OffsetTable& table) {
  StoreLists lists(store);
  base::Status s = Spill(lists, table);
  // Emptied only once the run file is written and reopened: after a failure the store still holds
  // its lists.
  if (s.ok()) store.Clear();
  return s;
}

base::Status RunSet::Spill(ListSource& lists, format::OffsetTable& table) {
  const std::string name = Name(count());
  console_.Printf(kSpillLine, name.c_str());
  base::OutFile out;
  if (!out.Open(name)) {
    return base::Status::Error(
        base::Format("Can't open file for writting: %s\n", name.c_str()));
  }
  // WriteRun() takes lists from its callback, not failures, so a failed read is kept here. The
  // buckets after it are written as empty, and its failure is returned ahead of a write failure;
  // the file is then not added to runs_.
  base::Status read = base::Status::Ok();
  base::Status s = WriteRun(out, table, [&](int i) {
    console_.Counter(i, 0);
    std::span<const std::uint8_t> list;
    if (read.ok()) read = lists.List(i, &list);
    return list;
  });
  if (!read.ok()) return read;
  if (!s.ok()) return s;
  return Keep(name);
}

base::Status RunSet::SpillLists(
    int n, const std::function<std::span<const std::uint8_t>(int)>& list_of,
    bool* made) const {
  const std::string name = Name(n);
  const base::Status failed = base::Status::Error(
      base::Format("Can't open file for writting: %s\n", name.c_str()));
  base::OutFile out;
  *made = out.OpenNew(name);
  if (!*made) return failed;
  // A table of its own for each call, with no member changed, is what lets calls for different n
  // overlap.
  format::OffsetTable table(static_cast<std::size_t>(settings_.table_entries),
                            0);
  return WriteRun(out, table, list_of);
}

base::Status RunSet::AddWritten(int n) { return Keep(Name(n)); }

void RunSet::ShowSpill(int n) {
  console_.Printf(kSpillLine, Name(n).c_str());
  // The same counters every time, made once.
  if (counters_.empty()) {
    char counter[32];
    for (int i = 0; i < settings_.buckets; ++i)
      counters_.append(counter, base::Console::WriteCounter(counter, i, 0));
  }
  console_.Write(counters_);
}

// Each list is written before the next one is asked for, so list_of may reuse one buffer. The
// table needs at least buckets + 1 entries.
base::Status RunSet::WriteRun(
    base::OutFile& out, format::OffsetTable& table,
    const std::function<std::span<const std::uint8_t>(int)>& list_of) const {
  // The table's final values are known only once the lists are written.
  base::Status s = format::WriteTable(out, table);
  if (!s.ok()) return s;
  const std::uint32_t first =
      static_cast<std::uint32_t>(4 * settings_.table_entries);
  // Entry i is where bucket i's list starts and entry i + 1 where it ends, counted from the start
  // of the file. With 4 table entries and lists of 5, 0 and 7 bytes, the table is 16, 21, 21, 28;
  // the last value is the file's size, which LoadTable() checks.
  table[0] = first;
  for (int i = 0; i < settings_.buckets; ++i) {
    std::span<const std::uint8_t> list = list_of(i);
    s = out.Write(list);
    if (!s.ok()) return s;
    table[static_cast<std::size_t>(i) + 1] =
        table[static_cast<std::size_t>(i)] +
        static_cast<std::uint32_t>(list.size());
  }
  s = format::RewriteTable(out, table);
  if (s.ok()) s = out.Close();
  return s;
}

base::Status RunSet::Keep(const std::string& name) {
  Run run;
  run.name = name;
  run.in = std::fopen(name.c_str(), "rb");
  if (run.in == nullptr) {
    return base::Status::Error(
        base::Format("Can't read temporary file: %s\n", name.c_str()));
  }
  // Added before the limit is tested, so that the destructor closes the stream of the 99th run
  // too.
  runs_.push_back(std::move(run));
  if (count() == kMaxRunFiles)
    return base::Status::Error("Too many temporary files!");
  return base::Status::Ok();
}

// The join reads every run file front to back once: its table first, then
// its slices in bucket order, so no seek is needed per record.
base::Status RunSet::LoadTable(Run& run) {
  const std::size_t entries = static_cast<std::size_t>(settings_.table_entries);
  std::vector<std::uint8_t> bytes(entries * 4);
  base::Status damaged = base::Status::Error(
      base::Format("Can't read temporary file: %s\n", run.name.c_str()));
  if (std::fread(bytes.data(), 1, bytes.size(), run.in) != bytes.size()) {
    return damaged;
  }
  run.position = bytes.size();
  run.table.resize(static_cast<std::size_t>(settings_.buckets) + 1);
  for (std::size_t i = 0; i < run.table.size(); ++i) {
    run.table[i] = base::DecodeFixed32(bytes.data() + 4 * i);
  }
  struct stat st;
  // The lists must begin right after the table and end where the file ends. With the order tested
  // next, every range that List() reads lies inside the file, and its buffer is never sized from a
  // damaged entry.
  if (run.table[0] != bytes.size() || ::fstat(fileno(run.in), &st) != 0 ||
      static_cast<std::uint64_t>(st.st_size) != run.table.back()) {
    return damaged;
  }
  for (std::size_t i = 0; i + 1 < run.table.size(); ++i) {
    if (run.table[i + 1] < run.table[i]) return damaged;
  }
  return base::Status::Ok();
}

base::Status RunSet::List(int bucket, std::span<const std::uint8_t>* list) {
  if (!tables_loaded_) {
    for (Run& run : runs_) {
      base::Status s = LoadTable(run);
      if (!s.ok()) return s;
    }
    tables_loaded_ = true;
  }
  // The list handed out points into this buffer, so it holds only until the next call.
  joined_.clear();
  const std::size_t b = static_cast<std::size_t>(bucket);
  for (Run& run : runs_) {
    std::uint32_t start = run.table[b];
    std::uint32_t end = run.table[b + 1];
    if (end <= start) continue;
    // Buckets asked for in rising order need no seek: with starts 16, 21, 21, 28, bucket 0 leaves
    // the position at 21, bucket 1 is empty and skipped, and bucket 2 starts at 21.
    if (run.position != start) {
      if (std::fseek(run.in, static_cast<long>(start), SEEK_SET) != 0) {
        return base::Status::Error("Seek() Failed!\n");
      }
      run.position = start;
    }
    std::size_t old = joined_.size();
    joined_.resize(old + (end - start));
    if (std::fread(joined_.data() + old, 1, end - start, run.in) !=
        end - start) {
      return base::Status::Error(
          base::Format("Can't read temporary file: %s\n", run.name.c_str()));
    }
    run.position = end;
  }
  *list = std::span<const std::uint8_t>(joined_.data(), joined_.size());
  return base::Status::Ok();
}

void RunSet::Remove() {
  for (Run& run : runs_) {
    if (run.in != nullptr) std::fclose(run.in);
    run.in = nullptr;
    std::remove(run.name.c_str());
  }
  runs_.clear();
}

namespace {

base::Status IndexOpenError(const char* prefix, const std::string& index_path) {
  return base::Status::Error(base::Format("%sCan't open file %s for writting\n",
                                          prefix, index_path.c_str()));
}

base::Status OpenIndex(base::OutFile& index, const std::string& index_path,
                       const char* prefix) {
  if (index.OpenOver(index_path)) return base::Status::Ok();
  return IndexOpenError(prefix, index_path);
}

}  // namespace

base::Status WriteOpenedIndex(
    base::OutFile& index, bool opened, const std::string& index_path,
    const char* prefix, ListSource& lists,
    const std::function<base::Status(base::OutFile& index, ListSource& lists)>&
        write_layout) {
  // A failed open skips both steps below, so write_layout gets only an open file.
  base::Status s =
      opened ? base::Status::Ok() : IndexOpenError(prefix, index_path);
  if (s.ok()) s = write_layout(index, lists);
  if (s.ok()) s = index.Close();
  return s;
}

base::Status WriteIndexFile(
    const std::string& index_path, const char* prefix, ListSource& left,
    RunSet& runs, format::OffsetTable& table, base::Console& console,
    const std::function<base::Status(base::OutFile& index, ListSource& lists)>&
        write_layout,
    ListSource* joined) {
  base::OutFile index;
  // Opened before the last spill, so an index that cannot be created is reported without writing
  // another run file.
  base::Status s = OpenIndex(index, index_path, prefix);
  if (!s.ok()) return s;
  if (runs.count() == 0) {
    s = write_layout(index, left);
  } else {
    // This spill counts towards kMaxRunFiles: with 98 runs already made it is the 99th, and the
    // build fails.
    s = runs.Spill(left, table);
    if (s.ok()) {
      console.Printf("Now joining %d temporary files, please wait...\n",
                     runs.count());
      s = write_layout(index, joined != nullptr ? *joined : runs);
    }
  }
  if (s.ok()) s = index.Close();
  if (s.ok()) runs.Remove();
  return s;
}

base::Status SpillAndAdd(BucketStore& store, RunSet& runs,
                         format::OffsetTable& table, int bucket,
                         std::uint32_t offset) {
  base::Status s = runs.Spill(store, table);
  if (!s.ok()) return s;
  // The refused offset is in no run file yet. As the first add to the emptied store it comes after
  // the bucket's spilled offsets in the join.
  if (store.AddOffset(bucket, offset) != 0)
    return base::Status::Error("Out of memory!\n");
  return base::Status::Ok();
}

}  // namespace builder

/*
 * Gathers the kana run records by group and copies the groups, in ascending order, into the index
 * as its kana section. Records live in memory, in one file per group, or in both; a build that
 * starts in memory moves to both when CloseGroupFilesBut() is called. Group files may have been
 * made ahead, in which case their descriptors are taken over instead of opening them by name.
 * WriteKanaSection() comes last: it closes the run still open, and removes group files after the
 * index is flushed.
 */
#include "kantix/kana_group_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "base/threads.h"
#include "base/write_all.h"
#include "format/file_names.h"
#include "format/layout.h"

namespace kantix {

namespace {

constexpr std::size_t kGroupFileBuffer = 4096;

std::string GroupFileName(int group) {
  return format::NumberedName(format::kKanaGroupPattern, group);
}

// Writes all of `bytes` to `fd` and closes it.
bool WriteAndClose(int fd, const std::vector<std::uint8_t>& bytes) {
  const bool written = base::WriteAll(fd, bytes.data(), bytes.size());
  // The close stands first so that it runs even after a failed write; its own failure counts too,
  // since a write error may surface only there.
  return ::close(fd) == 0 && written;
}

}  // namespace

// Closes the descriptors that were never taken. The files stay on disk, since unlinking is left to
// Remove().
GroupFilesAhead::~GroupFilesAhead() {
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

void GroupFilesAhead::Make(int group) {
  const std::size_t g = static_cast<std::size_t>(group);
  // One try per group, whatever its outcome. If the name exists already, O_EXCL makes the open
  // fail, Take() gives -1 and OpenGroupFile() opens the file by name instead.
  if (tried_[g]) return;
  tried_[g] = true;
  // As fopen(name, "wb") would make it, but only new.
  fds_[g] = ::open(GroupFileName(group).c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Kept apart from the descriptor, which Take() clears: Remove() must still know afterwards that
  // the file was made here.
  made_[g] = fds_[g] >= 0;
}

// Hands the descriptor over to the caller, who must close it; a second call for the same group
// gives -1.
int GroupFilesAhead::Take(int group) {
  const std::size_t g = static_cast<std::size_t>(group);
  const int fd = fds_[g];
  fds_[g] = -1;
  return fd;
}

void GroupFilesAhead::Remove(bool taken_too) {
  for (int g = 0; g < format::kKanaGroups; ++g) {
    const std::size_t slot = static_cast<std::size_t>(g);
    // A file still held was made and never taken.
    if (fds_[slot] < 0 && !taken_too) continue;
    if (fds_[slot] >= 0) ::close(fds_[slot]);
    fds_[slot] = -1;
    // A file that Make() found in place has no made_ mark and is left alone, even when taken files
    // go too.
    if (made_[slot]) ::unlink(GroupFileName(g).c_str());
    made_[slot] = false;
  }
}

KanaGroupFiles::KanaGroupFiles(Records records)
    : stage_(records == Records::kMemory ? Stage::kMemoryOnly : Stage::kFiles) {
}

void KanaGroupFiles::ReserveRecords(
    const std::array<std::size_t, format::kKanaGroups>& runs) {
  // With records going straight to files, nothing is kept in memory and room for them would be
  // wasted.
  if (stage_ == Stage::kFiles) return;
  for (std::size_t g = 0; g < runs.size(); ++g)
    kept_[g].reserve(kept_[g].size() + runs[g] * format::kKanaRecordBytes);
}

base::Status KanaGroupFiles::NoteKanaKey(unsigned char b1, unsigned char b2,
                                         std::uint32_t line_offset) {
  format::KanaRun finished;
  // Most of the work is in the tracker: a key that finishes no run writes nothing. The run still
  // open after the last key is fetched by WriteKanaSection().
  if (!tracker_.Note(b1, b2, line_offset, &finished)) return base::Status::Ok();
  return CloseKanaRun(finished);
}

base::Status KanaGroupFiles::OpenGroupFile(int group) {
  auto file = std::make_unique<base::OutFile>();
  const std::string name = GroupFileName(group);
  const int made = ahead_ == nullptr ? -1 : ahead_->Take(group);
  if (made >= 0 ? !file->Adopt(made, name, kGroupFileBuffer)
                : !file->Open(name, kGroupFileBuffer)) {
    return base::Status::Error(
        base::Format("Can not open file: %s\n", name.c_str()));
  }
  // Stored only once it is open, so after a failure the slot is still null.
  files_[static_cast<std::size_t>(group)] = std::move(file);
  return base::Status::Ok();
}

base::Status KanaGroupFiles::WriteRun(const format::KanaRun& run) {
  const std::size_t slot = static_cast<std::size_t>(run.group);
  std::uint8_t record[format::kKanaRecordBytes];
  format::EncodeKanaRecord(record, run);
  if (files_[slot] == nullptr) {
    base::Status s = OpenGroupFile(run.group);
    if (!s.ok()) return s;
  }
  base::Status s = files_[slot]->Write(record, sizeof record);
  if (!s.ok()) return s;
  // Counted after the write succeeded, as WriteKanaSection() reads back exactly this many bytes:
  // three runs of 6 bytes make 18.
  byte_count_[slot] += format::kKanaRecordBytes;
  if (stage_ == Stage::kMemoryAndFiles)
    kept_[slot].insert(kept_[slot].end(), record, record + sizeof record);
  return base::Status::Ok();
}

base::Status KanaGroupFiles::CloseGroupFilesBut(int open_group) {
  // The move out of memory happens once; later calls change nothing. From here on WriteRun() adds
  // each record to kept_ as well as to the file, so memory still holds whole groups.
  if (stage_ != Stage::kMemoryOnly) return base::Status::Ok();
  stage_ = Stage::kMemoryAndFiles;
  // A file made ahead is new and empty, so the order in which the files
  // are written shows nowhere: each write to a new file takes tens of
  // microseconds, and they are shared out to a few threads. The others
  // are made in order.
  struct Made {
    int group, fd;
  };
  std::vector<Made> made;
  std::vector<int> in_order;
  for (int g : first_used_) {
    // The open group is never taken here, because its file must stay open in files_ for later
    // runs; OpenGroupFile() takes its descriptor instead.
    const int fd = ahead_ == nullptr || g == open_group ? -1 : ahead_->Take(g);
    if (fd >= 0) {
      made.push_back({g, fd});
    } else {
      in_order.push_back(g);
    }
  }
  constexpr std::size_t kWriters = 4;
  // Each writer sets just its own element, so the flags need no lock.
  std::array<bool, kWriters> written;
  written.fill(true);
  const auto write_share = [&](std::size_t w) {
    // Writers step through the list by kWriters: of 10 files, writer 0 takes 0, 4 and 8, and
    // writer 3 takes 3 and 7.
    for (std::size_t i = w; i < made.size(); i += kWriters) {
      const std::size_t slot = static_cast<std::size_t>(made[i].group);
      if (!WriteAndClose(made[i].fd, kept_[slot])) written[w] = false;
    }
  };
  base::Status s = base::Status::Ok();
  {
    // The tasks hold references to locals of this function, and they are destroyed at the end of
    // this block, before `written` is read.
    std::vector<std::unique_ptr<base::SideTask>> writers;
    for (std::size_t w = 1; w < kWriters && w < made.size(); ++w)
      writers.push_back(std::make_unique<base::SideTask>(
          [&write_share, w] { write_share(w); }));
    // This thread does share 0 itself, so a single file made ahead starts no task.
    write_share(0);
    for (int g : in_order) {
      const std::size_t slot = static_cast<std::size_t>(g);
      s = OpenGroupFile(g);
      if (s.ok()) s = files_[slot]->Write(kept_[slot]);
      if (s.ok() && g != open_group) s = files_[slot]->Close();
      // Only the open group's file is written to again.
      if (g != open_group || !s.ok()) files_[slot].reset();
      if (!s.ok()) break;
    }
  }
  for (bool ok : written) {
    // An error from the in-order files is kept in preference to a writer's.
    if (!ok && s.ok()) s = base::Status::Error(base::kWriteError);
  }
  // After any failure closed_ gains no groups, so TakeClosedFiles() does not offer files that may
  // be incomplete.
  if (s.ok()) {
    for (int g : first_used_) {
      if (g != open_group) closed_.push_back(g);
    }
  }
  return s;
}

std::vector<std::string> KanaGroupFiles::TakeClosedFiles() {
  std::vector<std::string> names;
  for (int g : closed_) {
    // The mark tells WriteKanaSection() not to remove this file, and PutBackClosedFiles() that it
    // may have to be written anew.
    taken_[static_cast<std::size_t>(g)] = true;
    names.push_back(GroupFileName(g));
  }
  return names;
}

// Writes the files given out by TakeClosedFiles() again from kept_, which has their records
// because groups enter closed_ only after the move out of memory. O_CREAT and O_TRUNC cover both a
// file that is gone and one that is still there.
void KanaGroupFiles::PutBackClosedFiles() {
  for (int g : closed_) {
    const std::size_t slot = static_cast<std::size_t>(g);
    if (!taken_[slot]) continue;
    const int fd = ::open(GroupFileName(g).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) WriteAndClose(fd, kept_[slot]);
  }
}

namespace {

// The `bytes` bytes of the group file `name`, which holds every record of
// its group: one that cannot be read back is a fault, never an empty group.
base::Status ReadGroupFile(const std::string& name, std::size_t bytes,
                           std::vector<std::uint8_t>* records) {
  std::FILE* in = std::fopen(name.c_str(), "rb");
  if (in == nullptr) {
    return base::Status::Error(
        base::Format("Can not open file: %s\n", name.c_str()));
  }
  // The caller reuses one buffer for all groups, so it is cut or grown to this group's size first.
  records->resize(bytes);
  const std::size_t got = std::fread(records->data(), 1, bytes, in);
  std::fclose(in);
  if (got != bytes) {
    return base::Status::Error(base::Format("ERROR: File [%s] Length [%ld]\n",
                                            name.c_str(),
                                            static_cast<long>(bytes)));
  }
  return base::Status::Ok();
}

}  // namespace

base::Status KanaGroupFiles::WriteKanaSection(base::OutFile& index,
                                              format::OffsetTable& table,
                                              base::Console& console,
                                              std::int64_t* max_len,
                                              std::int64_t* max_char) {
  // The kanji section must be on disk before anything of the kana section
  // is done (a failure there leaves the open run unwritten), and group files
  // go only once the index holds their records on disk.
  base::Status flushed = index.Flush();
  if (!flushed.ok()) return flushed;
  format::KanaRun last;
  // The last run has no later key to finish it. It must be closed before the loop, which relies on
  // final byte counts.
  if (tracker_.Finish(&last)) {
    base::Status s = CloseKanaRun(last);
    if (!s.ok()) return s;
  }
  *max_len = 0;
  std::vector<std::uint8_t> records;
  std::vector<std::string> copied;
  for (int g = 0; g < format::kKanaGroups; ++g) {
    const std::size_t slot = static_cast<std::size_t>(g);
    const std::int64_t bytes = byte_count_[slot];
    if (bytes > *max_len) {
      *max_len = bytes;
      *max_char = g;
    }
    // Set for empty groups too: if group 7 has no records, entries 6407 and 6408 are equal and the
    // group reads as empty.
    table[static_cast<std::size_t>(format::kFirstKanaEntry + g)] =
        format::BiasedOffset(index.position());
    if (bytes == 0) continue;
    std::string name = GroupFileName(g);
    console.Printf("Joining %s\r", name.c_str());
    base::Status s = base::Status::Ok();
    // Closing comes before the read below, which opens the file by name and needs the buffered
    // records to be in it.
    if (files_[slot] != nullptr) s = files_[slot]->Close();
    if (!s.ok()) return s;
    files_[slot].reset();
    // In both memory stages kept_ has the whole group, so its file is not read back.
    if (stage_ != Stage::kFiles) {
      s = index.Write(kept_[slot]);
      if (!s.ok()) return s;
      // Files given out by TakeClosedFiles() are left for their taker to remove.
      if (!taken_[slot]) copied.push_back(name);
      continue;
    }
    s = ReadGroupFile(name, static_cast<std::size_t>(bytes), &records);
    if (s.ok()) s = index.Write(records);
    if (!s.ok()) return s;
    copied.push_back(name);
  }
  base::Status s =
      index.Write(format::kTrailingNotice, sizeof format::kTrailingNotice - 1);
  if (s.ok()) s = index.Flush();
  if (!s.ok()) return s;
  for (const std::string& name : copied) std::remove(name.c_str());
  return base::Status::Ok();
}

}  // namespace kantix

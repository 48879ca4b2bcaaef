/*
 * Turns the kana keys of a scan into runs, keeps each run as a record of its group and joins the
 * records, group by group, into the index. A key passes through the tracker, which hands out a run
 * only when a key of another group ends it; the record then goes to the group's file, or to memory
 * alone until CloseGroupFilesBut() writes the files together. With records in memory, that call
 * must come after the finished runs and before WriteKanaSection(), which closes the last run
 * itself. The byte counts tie the two halves together: they give each group's length when it is
 * copied.
 */
#include "kantix/kana_groups.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

#include "store/coding.h"
#include "store/layout.h"
#include "store/parallel_scan.h"

namespace kantix {

namespace {

constexpr std::size_t kGroupFileBuffer = 4096;

// Group 7 gives "EdicKana.007". The name is relative and is built again to reopen or remove a
// file, so the current directory must stay the same throughout.
std::string GroupFileName(int group) {
  return store::Format("EdicKana.%03d", group);
}

}  // namespace

// Closes the descriptors nobody took but leaves their files on disk; Remove() has to run first if
// they are to go.
GroupFilesAhead::~GroupFilesAhead() {
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

void GroupFilesAhead::Make(int group) {
  const std::size_t g = static_cast<std::size_t>(group);
  if (tried_[g]) return;
  tried_[g] = true;
  // As fopen(name, "wb") would make it, but only new.
  fds_[g] = ::open(GroupFileName(group).c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  // Stays true after Take() has cleared the descriptor, so that RemoveAll() can still find a file
  // that was handed over.
  made_[g] = fds_[g] >= 0;
}

int GroupFilesAhead::Take(int group) {
  const std::size_t g = static_cast<std::size_t>(group);
  const int fd = fds_[g];
  // Gives up ownership: a second Take() returns -1, and neither Remove() nor the destructor closes
  // the taker's descriptor.
  fds_[g] = -1;
  return fd;
}

void GroupFilesAhead::Remove(bool taken_too) {
  for (int g = 0; g < kKanaGroups; ++g) {
    const std::size_t slot = static_cast<std::size_t>(g);
    // A file still held was made and never taken.
    if (fds_[slot] < 0 && !taken_too) continue;
    if (fds_[slot] >= 0) ::close(fds_[slot]);
    fds_[slot] = -1;
    // A file that was there before made O_EXCL fail, so made_ is false and it is left alone.
    if (made_[slot]) ::unlink(GroupFileName(g).c_str());
    made_[slot] = false;
  }
}

KanaRuns::KanaRuns(Copy copy)
    : copy_(copy), deferred_(copy == Copy::kFromMemory) {}

void KanaRuns::ReserveRecords(
    const std::array<std::size_t, kKanaGroups>& runs) {
  if (copy_ != Copy::kFromMemory) return;
  for (std::size_t g = 0; g < runs.size(); ++g)
    kept_[g].reserve(kept_[g].size() + runs[g] * kKanaRecordBytes);
}

bool KanaRunTracker::Note(unsigned char b1, unsigned char b2,
                          std::uint32_t line_offset, KanaRun* finished) {
  int group = KanaGroup(b1, b2);
  if (group < 0) return false;
  if (group == current_.group) {
    current_.end = line_offset + 2;
    return false;
  }
  // False for the first key of a scan, when no run precedes it; *finished is then left unset.
  bool ended = current_.group >= 0;
  if (ended) *finished = current_;
  current_ = {group, line_offset, line_offset + 2};
  return ended;
}

bool KanaRunTracker::Finish(KanaRun* finished) {
  if (current_.group < 0) return false;
  *finished = current_;
  current_.group = -1;
  return true;
}

store::Status KanaRuns::NoteKanaKey(unsigned char b1, unsigned char b2,
                                    std::uint32_t line_offset) {
  KanaRun finished;
  if (!tracker_.Note(b1, b2, line_offset, &finished))
    return store::Status::Ok();
  return CloseKanaRun(finished);
}

store::Status KanaRuns::OpenGroupFile(int group) {
  auto file = std::make_unique<store::OutFile>();
  const std::string name = GroupFileName(group);
  const int made = ahead_ == nullptr ? -1 : ahead_->Take(group);
  if (made >= 0 ? !file->Adopt(made, name, kGroupFileBuffer)
                : !file->Open(name, kGroupFileBuffer)) {
    return store::Status::Error(
        store::Format("Can not open file: %s\n", name.c_str()));
  }
  files_[static_cast<std::size_t>(group)] = std::move(file);
  return store::Status::Ok();
}

store::Status KanaRuns::WriteRun(const KanaRun& run) {
  const std::size_t slot = static_cast<std::size_t>(run.group);
  std::uint8_t record[kKanaRecordBytes];
  store::EncodeFixed24(record, run.start);
  store::EncodeFixed24(record + 3, run.end);
  // Null until the group's first record, so a group without records gets no file. It is null again
  // once CloseGroupFilesBut() has closed the file: a later record would replace that file with a
  // new one, hence the rule that none may come.
  if (files_[slot] == nullptr) {
    store::Status s = OpenGroupFile(run.group);
    if (!s.ok()) return s;
  }
  store::Status s = files_[slot]->Write(record, sizeof record);
  if (!s.ok()) return s;
  // Counted only after the write succeeded, since WriteKanaSection() expects to read exactly this
  // many bytes back.
  byte_count_[slot] += kKanaRecordBytes;
  if (copy_ == Copy::kFromMemory)
    kept_[slot].insert(kept_[slot].end(), record, record + sizeof record);
  return store::Status::Ok();
}

namespace {

// Writes all of `bytes` to `fd` and closes it.
bool WriteAndClose(int fd, const std::vector<std::uint8_t>& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // close() stands first so that the descriptor is released even after a short write; its own
  // failure counts as a failed write too.
  return ::close(fd) == 0 && done == bytes.size();
}

}  // namespace

store::Status KanaRuns::CloseGroupFilesBut(int open_group) {
  if (!deferred_) return store::Status::Ok();
  // Cleared before any file is written, so even after a failure a second call does nothing and
  // later runs go through WriteRun().
  deferred_ = false;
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
    // The open group is kept out of `made`, whose descriptors are closed after one write;
    // OpenGroupFile() takes its file below and keeps it open for more records.
    const int fd = ahead_ == nullptr || g == open_group ? -1 : ahead_->Take(g);
    if (fd >= 0) {
      made.push_back({g, fd});
    } else {
      in_order.push_back(g);
    }
  }
  constexpr std::size_t kWriters = 4;
  std::array<bool, kWriters> written;
  written.fill(true);
  const auto write_share = [&](std::size_t w) {
    // Each writer takes every fourth file: of 10 files, writer 0 writes 0, 4 and 8, and writer 3
    // writes 3 and 7. No two share a file or a flag in `written`.
    for (std::size_t i = w; i < made.size(); i += kWriters) {
      const std::size_t slot = static_cast<std::size_t>(made[i].group);
      if (!WriteAndClose(made[i].fd, kept_[slot])) written[w] = false;
    }
  };
  store::Status s = store::Status::Ok();
  {
    std::vector<std::unique_ptr<store::SideTask>> writers;
    for (std::size_t w = 1; w < kWriters && w < made.size(); ++w)
      writers.push_back(std::make_unique<store::SideTask>(
          [&write_share, w] { write_share(w); }));
    // The calling thread does the first share itself, then the files that must be created in
    // order.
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
    if (!ok && s.ok()) s = store::Status::Error(store::kWriteError);
  }
  // After a failure closed_ stays empty, so TakeClosedFiles() names no file for the caller to
  // remove.
  if (s.ok()) {
    for (int g : first_used_) {
      if (g != open_group) closed_.push_back(g);
    }
  }
  return s;
}

std::vector<std::string> KanaRuns::TakeClosedFiles() {
  std::vector<std::string> names;
  for (int g : closed_) {
    // Makes WriteKanaSection() leave this file out of its removals, and PutBackClosedFiles() write
    // it again.
    taken_[static_cast<std::size_t>(g)] = true;
    names.push_back(GroupFileName(g));
  }
  return names;
}

void KanaRuns::PutBackClosedFiles() {
  for (int g : closed_) {
    const std::size_t slot = static_cast<std::size_t>(g);
    if (!taken_[slot]) continue;
    const int fd = ::open(GroupFileName(g).c_str(),
                          O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd >= 0) WriteAndClose(fd, kept_[slot]);
  }
}

store::Status KanaRuns::WriteKanaSection(store::OutFile& index,
                                         store::OffsetTable& table,
                                         store::Console& console,
                                         std::int64_t* max_len,
                                         std::int64_t* max_char) {
  // The kanji section must be on disk before anything of the kana section
  // is done (a failure there leaves the open run unwritten), and group files
  // go only once the index holds their records on disk.
  store::Status flushed = index.Flush();
  if (!flushed.ok()) return flushed;
  KanaRun last;
  // Must precede the loop: the last run's record adds to its group's count and may be what creates
  // the file.
  if (tracker_.Finish(&last)) {
    store::Status s = CloseKanaRun(last);
    if (!s.ok()) return s;
  }
  *max_len = 0;
  std::vector<std::uint8_t> records;
  std::vector<std::string> copied;
  for (int g = 0; g < kKanaGroups; ++g) {
    const std::size_t slot = static_cast<std::size_t>(g);
    const std::int64_t bytes = byte_count_[slot];
    // Strictly greater, so of two groups with 12 bytes each the lower number is reported.
    if (bytes > *max_len) {
      *max_len = bytes;
      *max_char = g;
    }
    // Set for empty groups as well: such a group gets the same position as the one after it.
    table[static_cast<std::size_t>(kFirstKanaEntry + g)] =
        store::BiasedOffset(index.position());
    if (bytes == 0) continue;
    std::string name = GroupFileName(g);
    console.Printf("Joining %s\r", name.c_str());
    store::Status s = store::Status::Ok();
    // Pushes buffered records out to the file before it is opened for reading below.
    if (files_[slot] != nullptr) s = files_[slot]->Close();
    if (!s.ok()) return s;
    files_[slot].reset();
    if (copy_ == Copy::kFromMemory) {
      s = index.Write(kept_[slot]);
      if (!s.ok()) return s;
      if (!taken_[slot]) copied.push_back(name);
      continue;
    }
    // Every record of the group was written to this file: one that cannot
    // be read back is a fault, never an empty group.
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (in == nullptr) {
      return store::Status::Error(
          store::Format("Can not open file: %s\n", name.c_str()));
    }
    records.resize(static_cast<std::size_t>(bytes));
    std::size_t got = std::fread(records.data(), 1, records.size(), in);
    std::fclose(in);
    // With three records counted, 18 bytes are expected; a file that yields only 12 stops the
    // build here.
    if (got != records.size()) {
      return store::Status::Error(
          store::Format("ERROR: File [%s] Length [%ld]\n", name.c_str(),
                        static_cast<long>(bytes)));
    }
    s = index.Write(records);
    if (!s.ok()) return s;
    copied.push_back(name);
  }
  store::Status s = index.Write(kTrailingNotice, sizeof kTrailingNotice - 1);
  if (s.ok()) s = index.Flush();
  if (!s.ok()) return s;
  // Reached only after the flush succeeded; each earlier return leaves the files listed in
  // `copied` on disk.
  for (const std::string& name : copied) std::remove(name.c_str());
  return store::Status::Ok();
}

}  // namespace kantix

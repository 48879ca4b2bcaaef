#include "kantix/kana_groups.h"

#include <cstdio>
#include <vector>

#include "store/coding.h"
#include "store/layout.h"

namespace kantix {

namespace {

constexpr std::size_t kGroupFileBuffer = 4096;

std::string GroupFileName(int group) {
  return store::Format("EdicKana.%03d", group);
}

}  // namespace

KanaRuns::KanaRuns() = default;

store::Status KanaRuns::NoteKanaKey(unsigned char b1, unsigned char b2,
                                    std::uint32_t line_offset) {
  int group = KanaGroup(b1, b2);
  if (group < 0) return store::Status::Ok();
  if (group == current_group_) {
    run_end_ = line_offset + 2;
    return store::Status::Ok();
  }
  if (current_group_ >= 0) {
    store::Status s = CloseKanaRun();
    if (!s.ok()) return s;
  }
  current_group_ = group;
  run_start_ = line_offset;
  run_end_ = line_offset + 2;
  return store::Status::Ok();
}

store::Status KanaRuns::CloseKanaRun() {
  std::unique_ptr<store::OutFile>& file = files_[static_cast<std::size_t>(current_group_)];
  if (file == nullptr) {
    file = std::make_unique<store::OutFile>();
    std::string name = GroupFileName(current_group_);
    if (!file->Open(name, kGroupFileBuffer)) {
      file.reset();
      return store::Status::Error(store::Format("Can not open file: %s\n", name.c_str()));
    }
  }
  std::uint8_t record[kKanaRecordBytes];
  store::EncodeFixed24(record, run_start_);
  store::EncodeFixed24(record + 3, run_end_);
  store::Status s = file->Write(record, sizeof record);
  if (!s.ok()) return s;
  byte_count_[static_cast<std::size_t>(current_group_)] += kKanaRecordBytes;
  return store::Status::Ok();
}

store::Status KanaRuns::WriteKanaSection(store::OutFile& index,
                                         store::OffsetTable& table,
                                         store::Console& console,
                                         std::int64_t* max_len,
                                         std::int64_t* max_char) {
  if (current_group_ >= 0) {
    store::Status s = CloseKanaRun();
    if (!s.ok()) return s;
    current_group_ = -1;
  }
  *max_len = 0;
  std::vector<std::uint8_t> records;
  for (int g = 0; g < kKanaGroups; ++g) {
    const std::size_t slot = static_cast<std::size_t>(g);
    const std::int64_t bytes = byte_count_[slot];
    if (bytes > *max_len) {
      *max_len = bytes;
      *max_char = g;
    }
    table[static_cast<std::size_t>(kFirstKanaEntry + g)] =
        store::BiasedOffset(index.position());
    if (bytes == 0) continue;
    std::string name = GroupFileName(g);
    console.Printf("Joining %s\r", name.c_str());
    store::Status s = files_[slot]->Close();
    if (!s.ok()) return s;
    files_[slot].reset();
    // Every record of the group was written to this file: one that cannot
    // be read back is a fault, never an empty group.
    std::FILE* in = std::fopen(name.c_str(), "rb");
    if (in == nullptr) {
      return store::Status::Error(store::Format("Can not open file: %s\n", name.c_str()));
    }
    records.resize(static_cast<std::size_t>(bytes));
    std::size_t got = std::fread(records.data(), 1, records.size(), in);
    std::fclose(in);
    if (got != records.size()) {
      return store::Status::Error(store::Format("ERROR: File [%s] Length [%ld]\n",
                                                name.c_str(), static_cast<long>(bytes)));
    }
    s = index.Write(records);
    if (!s.ok()) return s;
    std::remove(name.c_str());
  }
  return index.Write(kTrailingNotice, sizeof kTrailingNotice - 1);
}

}  // namespace kantix

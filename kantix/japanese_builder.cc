#include "kantix/japanese_builder.h"

namespace kantix {

void JapaneseBuilder::BeginSlices(std::vector<builder::SliceScan>& scans,
                                  builder::JoinedLists& lists,
                                  const base::MappedFile& dict) {
  dict_bytes_ = static_cast<std::uint32_t>(dict.size());
  slices_ = std::vector<JapaneseSlice>(scans.size());
  // The runs of a slice get their room before the threads start (about one
  // run in 64 bytes at most; more only costs a copy): a thread's first
  // allocation makes it a heap of its own, which maps memory, and each
  // mapping made while the others scan holds up their page faults.
  for (std::size_t i = 0; i < slices_.size(); ++i)
    slices_[i].kana.runs.reserve((scans[i].end - scans[i].begin) / 64 + 16);
  join_.kana().UseFilesMadeAhead(&ahead_);
  lists.WhenPlanned([this, &dict] {
    if (!dict.damaged()) join_.Start(slices_);
  });
  make_files_.emplace([this] {
    MakeFilesAhead(slices_, scanned_, ahead_, join_.ahead_done());
  });
}

void JapaneseBuilder::StartLogged() {
  if (!join_.started()) join_.Start(slices_);
  joined_leads_ = format::JoinLeads(
      slices_.size(),
      [this](std::size_t i) -> const format::KanjiLeadTable& {
        return slices_[i].leads;
      },
      dict_bytes_);
  index_leads_ = &joined_leads_;
  kana_ = &join_.kana();
}

void JapaneseBuilder::PrepareFromSlices(builder::JoinedLists& lists,
                                        format::OffsetTable& table,
                                        base::Console& console) {
  joined_leads_ = format::JoinLeads(
      slices_.size(),
      [this](std::size_t i) -> const format::KanjiLeadTable& {
        return slices_[i].leads;
      },
      dict_bytes_);
  head_.OpenInMemory(table.size() * sizeof table[0] +
                     std::size_t{format::kKanjiRecords} * format::kLeadBytes +
                     lists.bytes());
  // Laid out in memory, which cannot fail, while the kana side goes on.
  laid_ =
      WriteKanjiSection(head_, table, joined_leads_, lists, console, &kanji_);
}

base::Status JapaneseBuilder::WriteFromSlices(base::OutFile& index,
                                              format::OffsetTable& table,
                                              builder::JoinedLists&,
                                              base::Console& console) {
  if (!laid_.ok()) return laid_;
  base::Status s = index.Write(head_.memory());
  if (!s.ok()) return s;
  return FinishJapaneseIndex(index, table, join_.kana(), false, kanji_,
                             console);
}

void JapaneseBuilder::EndParallel(const std::optional<base::Status>& built) {
  // A join begun for lists that then did not hold is let finish before its
  // files go.
  if (built) {
    join_.Finish(*built);
  } else {
    join_.Finish();
  }
  // Files made for a build that is not this one's would be left behind.
  if (built) {
    ahead_.RemoveUntaken();
  } else {
    ahead_.RemoveAll();
    index_leads_ = &leads_;
    kana_ = &kana_files_;
  }
}

base::Status BuildJapaneseIndex(const builder::BuildRequest& request,
                                base::Console& console) {
  JapaneseBuilder japanese;
  return builder::Driver<JapaneseBuilder>(request, japanese, console).Run();
}

}  // namespace kantix

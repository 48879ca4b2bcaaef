#include "glosix/english_builder.h"

#include "glosix/english_index_writer.h"

namespace glosix {

namespace {

constexpr std::size_t kTraceAboveBytes = 400;

}  // namespace

bool EnglishBuilder::TracingSink::Word(std::string_view word, int bucket,
                                       std::uint32_t offset) {
  if (trace_ && keys_.store().Length(bucket) > kTraceAboveBytes) {
    console_.Printf("Add: os=%ld Hash=%d Len=%d -> %.*s\n",
                    static_cast<long>(offset), bucket,
                    static_cast<int>(keys_.store().Length(bucket)),
                    static_cast<int>(word.size()), word.data());
  }
  return keys_.Add(bucket, offset);
}

base::Status EnglishBuilder::WriteIndex(base::OutFile& index,
                                        format::OffsetTable& table,
                                        builder::ListSource& lists,
                                        base::Console& console) {
  return WriteEnglishIndex(index, table, lists, console);
}

base::Status BuildEnglishIndex(const builder::BuildRequest& request, bool trace,
                               base::Console& console) {
  EnglishBuilder english(trace);
  return builder::Driver<EnglishBuilder>(request, english, console).Run();
}

}  // namespace glosix

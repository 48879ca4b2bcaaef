/*
 * Plugs the English index into the shared build driver: BuildEnglishIndex runs the driver over an
 * EnglishBuilder, whose WriteIndex hands the finished bucket lists on to WriteEnglishIndex.
 */
#include "glosix/english_builder.h"

#include "glosix/english_index_writer.h"

namespace glosix {

void EnglishBuilder::TracingSink::Trace(std::string_view word, int bucket,
                                        std::uint32_t offset) {
  // Word() calls this before it adds the offset, so Len is the bucket's length without the new
  // entry. The word is a slice with no closing NUL, hence the explicit length for %.*s.
  console_.Printf("Add: os=%ld Hash=%d Len=%d -> %.*s\n",
                  static_cast<long>(offset), bucket,
                  static_cast<int>(keys_.store().Length(bucket)),
                  static_cast<int>(word.size()), word.data());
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

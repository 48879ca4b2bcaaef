#include "text/entry.h"

#include "format/edict_line.h"

namespace lookix {

void ParseEntry(std::string_view line, Entry* out) {
  Entry& e = *out;
  e.glosses.clear();
  line = format::WithoutLineEnd(line);
  e.headword = format::Headword(line);
  e.reading = format::Reading(line);
  e.common = format::ForEachGloss(line, [&](const format::Gloss& g) {
               e.glosses.push_back(g.field);
             }).common;
}

}  // namespace lookix

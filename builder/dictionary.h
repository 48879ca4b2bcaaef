// The dictionary of a build, opened once, and the wording of what can go
// wrong with it, for both builders: only the prefix of their messages, their
// first line and the look-up they serve differ.
#ifndef BUILDER_DICTIONARY_H_
#define BUILDER_DICTIONARY_H_

#include <string>

#include "base/mapped_file.h"
#include "base/status.h"
#include "builder/line_reader.h"

namespace builder {

struct BuilderTexts {
  const char* prefix;  // "GLOSIX: " or "EDICT: "
  const char* lookup;  // the look-up named in the missing-dictionary message
  // The first line of a build, a printf format of the index's name and then
  // the dictionary's.
  const char* start;
};

// Opens `path` in `reader`. A dictionary that cannot be opened gives the
// four-line message; one over kMaxDictionaryBytes is refused before anything
// is printed or created.
base::Status OpenDictionary(LineReader& reader, const std::string& path,
                            const BuilderTexts& texts);

// Maps the dictionary that `reader` opened, when it is a regular file, into
// `dict`, for the parallel scan: the same file the one-thread scan reads.
bool MapDictionary(const LineReader& reader, base::MappedFile* dict);

// After the last piece: why the reader stopped, if not at the end of file.
base::Status DictionaryEnd(const LineReader& reader, const std::string& path,
                           const BuilderTexts& texts);

}  // namespace builder

#endif  // BUILDER_DICTIONARY_H_

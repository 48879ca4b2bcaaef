// Opening the dictionary and wording what can go wrong with it, for both
// builders: only the prefix of their messages and the look-up they serve
// differ.
#ifndef STORE_DICTIONARY_H_
#define STORE_DICTIONARY_H_

#include <string>

#include "store/line_reader.h"
#include "store/status.h"

namespace store {

struct BuilderTexts {
  const char* prefix;  // "GLOSIX: " or "EDICT: "
  const char* lookup;  // the look-up named in the missing-dictionary message
};

// Opens `path` in `reader`. A dictionary that cannot be opened gives the
// four-line message; one over kMaxDictionaryBytes is refused before anything
// is printed or created.
Status OpenDictionary(LineReader& reader, const std::string& path,
                      const BuilderTexts& texts);

// After the last piece: why the reader stopped, if not at the end of file.
Status DictionaryEnd(const LineReader& reader, const std::string& path,
                     const BuilderTexts& texts);

}  // namespace store

#endif  // STORE_DICTIONARY_H_

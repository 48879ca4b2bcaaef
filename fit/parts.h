// A dictionary cut into parts that the index files can address, so that
// every line of it can be searched: each part at most 16777215 bytes, each
// beginning with the dictionary's first line, so that each is an EDICT file
// of its own, and every other line in exactly one part, in its order.
//
// Two cuts:
// - in order: the lines one after the other, cut into as few parts as
//   hold them, of about one size (ENAMDICT's names, in two);
// - after a fit: the first part the dictionary fitted (fit_dictionary.h),
//   the one MOJIKA reads, and the parts after it the lines the fit leaves
//   out, in order (EDICT's words: the fitted EDICT, then 22,403 lines).
// A dictionary that fits already is one part, copied byte for byte.
#ifndef FIT_PARTS_H_
#define FIT_PARTS_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "format/layout.h"

namespace fit {

// A part's bytes, as stretches of the dictionary, one after the other.
using Part = std::vector<std::string_view>;

// The parts of `dict`, or false with why in *why when it cannot be cut: a
// line that cannot stand in a part with the first line, or, `after_fit`,
// a fit that cannot be made.
bool CutParts(std::string_view dict, bool after_fit, std::vector<Part>* parts,
              std::string* why,
              std::size_t limit = format::kMaxDictionaryBytes);

// Whether `dict`, the file `path`, is an EDICT dictionary in EUC-JP: in
// EUC-JP by the rule of format/edict_encoding.h, and but for a few (one in
// a hundred), its lines after the first are a headword, a blank and
// glosses between slashes, in EUC-JP. When not, *why says what it is: its
// encoding and how to convert it, or the first line that is no EDICT's.
bool LooksLikeEdict(std::string_view dict, const std::string& path,
                    std::string* why);

}  // namespace fit

#endif  // FIT_PARTS_H_

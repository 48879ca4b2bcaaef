#include "reader/word_lines.h"

#include <algorithm>

#include "format/edict_line.h"
#include "format/kana_runs.h"
#include "format/line_pieces.h"
#include "reader/index_files.h"
#include "reader/lookup.h"
#include "text/encoding.h"
#include "text/kana.h"

namespace lookix {

namespace {

// KanaGroup reads two bytes, so the length is tested first; a text of one byte is no kana.
bool IsKana(std::string_view euc) {
  return euc.size() >= 2 &&
         format::KanaGroup(static_cast<unsigned char>(euc[0]),
                           static_cast<unsigned char>(euc[1])) >= 0;
}

// Whether the EUC-JP `text` begins with the kana `folded` (one, folded),
// katakana and hiragana alike: as FoldKana(text) would, which leaves every
// character's bytes where they were.
bool BeginsWithKana(std::string_view text, std::string_view folded) {
  return text.size() >= folded.size() &&
         CompareKana(text.substr(0, folded.size()), folded, false) ==
             KanaCompare::kEqual;
}

}  // namespace

base::Status WordLines::CharacterLinesOf(std::string_view character,
                                         const CharacterLines** one) {
  if (auto it = by_character_.find(character); it != by_character_.end()) {
    *one = it->second.get();
    return base::Status::Ok();
  }
  std::shared_ptr<const CharacterLines> made =
      cache_ != nullptr ? cache_->Find(character) : nullptr;
  if (made == nullptr) {
    auto read = std::make_shared<CharacterLines>();
    base::Status s = ReadCharacterLines(character, read.get());
    if (!s.ok()) return s;
    made = cache_ != nullptr ? cache_->Keep(character, std::move(read))
                             : std::move(read);
  }
  *one = made.get();
  by_character_.emplace(std::string(character), std::move(made));
  return base::Status::Ok();
}

base::Status WordLines::KanaCandidates(
    std::string_view folded, std::vector<std::uint32_t>* offsets) const {
  const std::vector<KanaHeads::Head>* group = nullptr;
  base::Status s =
      heads_.Group(format::KanaGroup(static_cast<unsigned char>(folded[0]),
                                     static_cast<unsigned char>(folded[1])),
                   &group);
  if (!s.ok()) return s;
  // A head holds a text's first two bytes whenever it has them: the first
  // character decides alone.
  for (const KanaHeads::Head& h : *group) {
    if (BeginsWithKana(std::string_view(h.headword, h.headword_size),
                       folded) ||
        BeginsWithKana(std::string_view(h.reading, h.reading_size), folded))
      offsets->push_back(h.offset);
  }
  // The group's heads lie in the order of its runs, which never overlap.
  if (offsets->size() > kMaxSearchLines ||
      !std::is_sorted(offsets->begin(), offsets->end()) ||
      !format::AllPieceStarts(dict_, *offsets))
    return FileFault(heads_.index().name(),
                     "damaged: it leads to lines where none begins: it was "
                     "not built from this dictionary");
  return base::Status::Ok();
}

base::Status WordLines::ReadCharacterLines(std::string_view character,
                                           CharacterLines* made) const {
  const bool kana = IsKana(character);
  const std::string folded = kana ? FoldKana(character) : std::string();
  LookupResult found;
  base::Status s =
      kana ? KanaCandidates(folded, &found.offsets)
           : LookUpJapanese(character, JapaneseMatch(), heads_, &found);
  if (!s.ok()) return s;
  // The texts of lines that lie apart hold no more bytes than the
  // dictionary: more, and its lines ran into each other as it was
  // rewritten under the read.
  std::size_t bytes = 0;
  const auto keep = [&](std::string_view key, std::uint32_t at) {
    bytes += key.size();
    made->Add(key, at);
    return bytes <= dict_.size();
  };
  for (const std::uint32_t at : found.offsets) {
    const format::LineHead head = format::ReadHead(format::PieceAt(dict_, at));
    bool apart = true;
    if (!kana) {
      apart = keep(head.headword, at);
    } else {
      // Only a text that begins with the character is a word of it.
      for (const std::string_view text : {head.headword, head.reading}) {
        if (BeginsWithKana(text, folded))
          apart = keep(FoldKana(text), at) && apart;
      }
    }
    if (!apart)
      return FileFault(heads_.index().name(),
                       "damaged: the lines of a character overlap: it was "
                       "not built from this dictionary");
  }
  made->Close();
  return base::Status::Ok();
}

base::Status WordLines::CharacterLinesFor(std::string_view word,
                                          const CharacterLines** one) {
  const std::size_t first =
      std::min(word.size(), EucCharLength(static_cast<unsigned char>(word[0])));
  // The words of a text are asked for from each place, longest first: the
  // lines of the last one's first character are most often the next's.
  const std::string_view character = word.substr(0, first);
  if (last_lines_ == nullptr || character != last_character_) {
    base::Status s = CharacterLinesOf(character, &last_lines_);
    if (!s.ok()) {
      last_lines_ = nullptr;
      return s;
    }
    last_character_.assign(character);
  }
  *one = last_lines_;
  return base::Status::Ok();
}

base::Status WordLines::Reach(std::string_view text, std::size_t* reach) {
  *reach = text.size();
  if (text.empty() || words_ == Words::kFew) return base::Status::Ok();
  const CharacterLines* one = nullptr;
  base::Status s = CharacterLinesFor(text, &one);
  if (!s.ok()) return s;
  // Folding keeps every byte where it was.
  const std::string key = IsKana(text) ? FoldKana(text) : std::string(text);
  // The text shares its longest start with a neighbour in the order.
  const std::vector<std::string_view>& sorted = one->Sorted();
  const auto at =
      std::lower_bound(sorted.begin(), sorted.end(), std::string_view(key));
  const auto common = [&](std::string_view other) {
    return static_cast<std::size_t>(
        std::mismatch(key.begin(), key.end(), other.begin(), other.end())
            .first -
        key.begin());
  };
  std::size_t most = 0;
  if (at != sorted.end()) most = common(*at);
  if (at != sorted.begin()) most = std::max(most, common(*(at - 1)));
  // Back to the end of a whole character.
  std::size_t whole = 0;
  for (std::size_t i = 0; i < text.size();) {
    i += EucCharLength(static_cast<unsigned char>(text[i]));
    if (i > most) break;
    whole = i;
  }
  *reach = whole;
  return base::Status::Ok();
}

base::Status WordLines::Lines(std::string_view word,
                              std::vector<std::uint32_t>* lines) {
  lines->clear();
  if (word.empty()) return base::Status::Ok();
  const bool kana = IsKana(word);
  if (words_ == Words::kFew) {
    // The lines that begin with the word, those that are it kept.
    LookupResult found;
    base::Status s = LookUpJapanese(word, JapaneseMatch(), heads_, &found);
    if (!s.ok()) return s;
    const std::string folded = kana ? FoldKana(word) : std::string();
    for (const std::uint32_t at : found.offsets) {
      const std::string_view piece = format::PieceAt(dict_, at);
      const auto equal = [&](std::string_view text) {
        return CompareKana(text, folded, false) == KanaCompare::kEqual;
      };
      const bool is =
          kana ? equal(format::Headword(piece)) || equal(format::Reading(piece))
               : format::Headword(piece) == word;
      if (is) lines->push_back(at);
    }
    return base::Status::Ok();
  }
  const CharacterLines* one = nullptr;
  base::Status s = CharacterLinesFor(word, &one);
  if (!s.ok()) return s;
  if (kana)
    one->Lines(FoldKana(word), lines);
  else
    one->Lines(word, lines);
  std::sort(lines->begin(), lines->end());
  lines->erase(std::unique(lines->begin(), lines->end()), lines->end());
  return base::Status::Ok();
}

KindWordLines::KindWordLines(DictionarySet& set, DictionaryKind kind,
                             WordLines::Words words)
    : set_(set) {
  for (std::size_t i = 0; i < set.size() && status_.ok(); ++i) {
    if (set.part(i).kind != kind) continue;
    const KanaHeads* heads = nullptr;
    CharacterLinesCache* cache = nullptr;
    if (set.Use(i, &status_, [&](IndexSet& files) {
          cache = &files.character_lines();
          return files.Heads(&heads);
        }))
      parts_.emplace_back(
          static_cast<std::uint32_t>(i),
          WordLines(*heads, words,
                    words == WordLines::Words::kMany ? cache : nullptr));
  }
}

base::Status KindWordLines::Reach(std::string_view text, std::size_t* reach) {
  *reach = 0;
  for (auto& [part, words] : parts_) {
    std::size_t one = 0;
    base::Status s = words.Reach(text, &one);
    if (!s.ok()) return s;
    *reach = std::max(*reach, one);
  }
  return base::Status::Ok();
}

base::Status KindWordLines::Lines(std::string_view word,
                                  std::vector<LineRef>* lines) {
  lines->clear();
  for (auto& [part, words] : parts_) {
    base::Status s = words.Lines(word, &one_);
    if (!s.ok()) return s;
    for (const std::uint32_t at : one_) {
      const LineRef ref{part, at};
      // Reach does not ask Counts, so it may allow a word whose lines are all dropped here. It is
      // an upper bound, not a promise of a find.
      if (set_.Counts(ref)) lines->push_back(ref);
    }
  }
  return base::Status::Ok();
}

}  // namespace lookix

// The three files of a look-up: the dictionary and its two indexes.
#ifndef READER_INDEX_SET_H_
#define READER_INDEX_SET_H_

#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "base/mapped_file.h"
#include "base/status.h"
#include "reader/character_lines.h"
#include "reader/index_files.h"
#include "reader/lookup.h"
#include "reader/scan.h"

namespace lookix {

// The three files of a look-up or a check.
struct FilePaths {
  std::string dictionary;
  std::string english;
  std::string japanese;
};

class IndexSet {
 public:
  explicit IndexSet(const FilePaths& paths) : paths_(paths) {}
  IndexSet(const IndexSet&) = delete;
  IndexSet& operator=(const IndexSet&) = delete;

  // Each file is opened when first asked for, so a look-up opens only what
  // it reads.
  base::Status Dictionary(std::string_view* dict);
  base::Status English(const EnglishIndex** index);
  base::Status Japanese(const JapaneseIndex** index);
  // The heads of the kana lines of the dictionary and the Japanese index,
  // kept for all the searches of the set: safe on many threads once both
  // files are open.
  base::Status Heads(const KanaHeads** heads);
  // The lines whose headword the Japanese index leaves out, kept the same
  // way once the dictionary is open.
  base::Status Others(const OtherHeads** others);
  // The lines of each first character the words of texts were looked up
  // in, kept for the look-ups after: safe on many threads.
  CharacterLinesCache& character_lines() { return character_lines_; }

  // Opens all three and checks that they agree: both tables of their
  // layout, every English offset inside the dictionary and at the start of
  // a line, the last CharacterLines of the Japanese index its length, every
  // other CharacterLines a line of its kanji and every kana run in order, from
  // a line of its kana. Files that a build is rewriting fail here, and so does
  // a dictionary replaced by another of the same size.
  base::Status OpenAll();

  // After a read: the file that changed under it (cut short under its map,
  // or no longer the file opened), if any.
  base::Status AfterRead() const;
  // Whether a file is no longer the one opened, or was cut short.
  bool Outdated() const;
  // A number that names the files opened (their devices, inodes, sizes and
  // times when opened): other files, another number.
  std::uint64_t Identity() const;

  const FilePaths& paths() const { return paths_; }
  // The dictionary's bytes once Dictionary() has opened it; empty before.
  std::string_view dictionary_bytes() const { return dict_.bytes(); }
  // The line of the open dictionary at `offset`, up to and including its
  // line feed; empty past its end, and once the dictionary was seen cut
  // short, whose answer AfterRead() then voids. A line is read past its
  // first piece only while the file is the one opened: in a dictionary
  // rewritten under its map the lines found can run into each other, and
  // each would otherwise reach to the end of the map.
  std::string_view Line(std::uint32_t offset) const;

 private:
  template <typename File>
  static base::Status OpenOnce(File& file, bool& open, const std::string& path);
  base::Status Agree(std::string_view dict, const EnglishIndex& english,
                     const JapaneseIndex& japanese) const;

  FilePaths paths_;
  base::MappedFile dict_;
  bool dict_open_ = false;
  EnglishIndexFile english_;
  bool english_open_ = false;
  JapaneseIndexFile japanese_;
  bool japanese_open_ = false;
  std::once_flag heads_made_;
  std::unique_ptr<KanaHeads> heads_;
  std::once_flag others_made_;
  std::unique_ptr<OtherHeads> others_;
  CharacterLinesCache character_lines_;
};

}  // namespace lookix

#endif  // READER_INDEX_SET_H_

#include "reader/character_lines.h"

#include <utility>

namespace lookix {

std::shared_ptr<const CharacterLinesCache::CharacterLines>
CharacterLinesCache::Find(std::string_view character) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = by_character_.find(character);
  return it == by_character_.end() ? nullptr : it->second;
}

std::shared_ptr<const CharacterLinesCache::CharacterLines>
CharacterLinesCache::Keep(std::string_view character,
                          std::shared_ptr<const CharacterLines> one) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const auto it = by_character_.find(character); it != by_character_.end())
    return it->second;
  if (lines_ + one->lines.size() > kMaxLines) return one;
  lines_ += one->lines.size();
  by_character_.emplace(std::string(character), one);
  return one;
}

}  // namespace lookix

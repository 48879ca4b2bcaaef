/*
 * Stores texts with their line numbers, lays a hash table over them for exact look-ups, and shares
 * finished tables between threads under a lock. Add must come before Close: the slots Close fills
 * hold entry numbers, and entries hold offsets into one block of bytes. The sorted list holds
 * views into that same block, so no text may be added after it is built.
 */
#include "reader/character_lines.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace lookix {

void CharacterLines::Add(std::string_view text, std::uint32_t line) {
  entries_.push_back(Entry{static_cast<std::uint32_t>(bytes_.size()),
                           static_cast<std::uint32_t>(text.size()), line});
  bytes_.append(text);
  longest_ = std::max(longest_, text.size());
}

void CharacterLines::Close() {
  bytes_.shrink_to_fit();
  entries_.shrink_to_fit();
  // At most half the slots fill, so a probe meets an empty one and stops; 20 entries take 64
  // slots, since 32 is less than 40.
  std::size_t size = 16;
  while (size < 2 * entries_.size()) size *= 2;
  slots_.assign(size, 0);
  const std::size_t mask = size - 1;
  const std::hash<std::string_view> hash;
  // Inserting in the order added puts equal texts in that order along their run, which Lines
  // relies on.
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    std::size_t at = hash(TextOf(entries_[i])) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = static_cast<std::uint32_t>(i + 1);
  }
}

void CharacterLines::Lines(std::string_view text,
                 std::vector<std::uint32_t>* lines) const {
  if (slots_.empty() || text.size() > longest_) return;
  const std::size_t mask = slots_.size() - 1;
  // Every entry of a text lies on the run of filled slots from its hash's.
  for (std::size_t at = std::hash<std::string_view>()(text) & mask;
       slots_[at] != 0; at = (at + 1) & mask) {
    const Entry& e = entries_[slots_[at] - 1];
    if (TextOf(e) == text) lines->push_back(e.line);
  }
}

const std::vector<std::string_view>& CharacterLines::Sorted() const {
  std::call_once(sorted_once_, [this] {
    sorted_.reserve(entries_.size());
    for (const Entry& e : entries_) sorted_.push_back(TextOf(e));
    std::sort(sorted_.begin(), sorted_.end());
    sorted_.erase(std::unique(sorted_.begin(), sorted_.end()), sorted_.end());
  });
  return sorted_;
}

std::shared_ptr<const CharacterLines> CharacterLinesCache::Find(
    std::string_view character) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = by_character_.find(character);
  return it == by_character_.end() ? nullptr : it->second;
}

std::shared_ptr<const CharacterLines> CharacterLinesCache::Keep(
    std::string_view character, std::shared_ptr<const CharacterLines> one) {
  std::lock_guard<std::mutex> lock(mutex_);
  // When two threads read the same character, the later gets the first's table, and its lines
  // aren't counted twice.
  if (const auto it = by_character_.find(character); it != by_character_.end())
    return it->second;
  if (lines_ + one->size() > kMaxLines) return one;
  lines_ += one->size();
  by_character_.emplace(std::string(character), one);
  return one;
}

}  // namespace lookix

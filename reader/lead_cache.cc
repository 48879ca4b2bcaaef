/*
 * One mutex guards the map and its line count, while shared pointers keep a found lead usable
 * after unlocking.
 */
#include "reader/lead_cache.h"

#include <utility>

namespace lookix {

std::shared_ptr<const LeadCache::Lead> LeadCache::Find(
    std::string_view character) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto it = leads_.find(character);
  return it == leads_.end() ? nullptr : it->second;
}

std::shared_ptr<const LeadCache::Lead> LeadCache::Keep(
    std::string_view character, std::shared_ptr<const Lead> lead) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Two threads can both miss in Find; the later one's lines must not be counted again.
  if (const auto it = leads_.find(character); it != leads_.end())
    return it->second;
  // With 1048570 lines kept, a lead of 6 still fits; one of 7 does not.
  if (lines_ + lead->lines.size() > kMaxLines) return lead;
  lines_ += lead->lines.size();
  leads_.emplace(std::string(character), lead);
  return lead;
}

}  // namespace lookix

/*
 * Sorts a dictionary line's glosses into senses and looks up the codes of their labels.
 * ParseSenses takes the glosses from ForEachGloss in turn: the first of a sense opens an
 * EntrySense, later ones join the last opened. LabelCodesOf works on what ParseSenses gives.
 */
#include "text/entry.h"

#include <algorithm>

#include "format/edict_codes.h"
#include "format/edict_line.h"

namespace lookix {

namespace {

// The insides of the groups of `labels` ("(n) (1) (uk) "), sense numbers
// aside.
std::vector<std::string_view> Groups(std::string_view labels) {
  std::vector<std::string_view> groups;
  format::ForEachLabel(labels, [&](std::string_view inside) {
    int n;
    if (!format::IsSenseNumber(inside, &n)) groups.push_back(inside);
  });
  return groups;
}

// Whether `inside` holds codes of the dictionary of names alone.
bool NameCodes(std::string_view inside) {
  // An empty group is refused, and one code that is unknown or of another kind refuses the whole
  // group.
  bool all = !inside.empty();
  format::ForEachCode(inside, [&](std::string_view code) {
    const format::Code* c = format::FindCode(code);
    all = all && c != nullptr && c->kind == format::CodeKind::kName;
  });
  return all;
}

}  // namespace

bool ParseSenses(std::string_view line, std::vector<EntrySense>* senses) {
  senses->clear();
  return format::ForEachGloss(line, [&](const format::Gloss& g) {
    // back() below needs a line's first gloss to have in_sense 0.
    if (g.in_sense == 0) senses->push_back({Groups(g.labels), {}});
    LabeledGloss gloss;
    // The first gloss's labels went to its sense, not to it.
    if (g.in_sense > 0) gloss.labels = Groups(g.labels);
    gloss.text = g.text;
    gloss.field = g.field;
    // "Tanaka (s,p)": a name's codes close it.
    if (const std::size_t n = format::GroupAtEnd(gloss.text);
        n != 0 &&
        NameCodes(gloss.text.substr(gloss.text.size() - n + 1, n - 2))) {
      // n counts the parentheses: 5 of the 12 bytes of "Tanaka (s,p)", so the inside is the 3
      // bytes from 8.
      gloss.labels.push_back(
          gloss.text.substr(gloss.text.size() - n + 1, n - 2));
      gloss.text =
          format::TrimField(gloss.text.substr(0, gloss.text.size() - n));
    }
    senses->back().glosses.push_back(gloss);
  }).common;
}

std::vector<std::pair<std::string_view, std::string_view>> LabelCodesOf(
    std::string_view line) {
  std::vector<std::pair<std::string_view, std::string_view>> codes;
  std::vector<EntrySense> senses;
  ParseSenses(line, &senses);
  const auto add = [&](std::string_view inside) {
    format::ForEachCode(inside, [&](std::string_view code) {
      // Codes the table lacks are passed over.
      if (const format::Code* c = format::FindCode(code))
        codes.emplace_back(c->code, c->words);
    });
  };
  for (const EntrySense& s : senses) {
    for (const std::string_view l : s.labels) add(l);
    for (const LabeledGloss& g : s.glosses)
      for (const std::string_view l : g.labels) add(l);
  }
  // unique drops only equal neighbours, so the sort comes first.
  std::sort(codes.begin(), codes.end());
  codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
  return codes;
}

}  // namespace lookix

/*
 * Parses a dictionary line into an Entry and draws an Entry as text. An EUC-JP line is first
 * turned into UTF-8, so both encodings go through one parser. The parser copies text into the
 * entry's own strings, while labels stay views into the table of codes. The line's place and
 * ranking key are left as the caller set them.
 */
#include "answer/entry.h"

#include <algorithm>

#include "format/edict_codes.h"
#include "format/edict_line.h"
#include "text/encoding.h"
#include "text/entry.h"

namespace lookix {

namespace {

// The codes of the groups `groups` ("v5k,vi"), each with its words.
void AddLabels(const std::vector<std::string_view>& groups,
               std::vector<Label>* labels) {
  for (const std::string_view group : groups) {
    // `code` may view ParseLine's local UTF-8 copy, gone once that returns, so a label keeps the
    // table's own views.
    format::ForEachCode(group, [&](std::string_view code) {
      // A label holds codes of the table alone (format::IsLabel).
      if (const format::Code* c = format::FindCode(code))
        labels->push_back({c->code, c->words});
    });
  }
}

}  // namespace

void ParseLine(std::string_view line, Entry* e) {
  std::string utf8;
  AppendEucJpAsUtf8(format::WithoutLineEnd(line), &utf8);
  ParseUtf8Line(utf8, e);
}

void ParseUtf8Line(std::string_view utf8, Entry* e) {
  utf8 = format::WithoutLineEnd(utf8);
  const format::LineHead head = format::ReadHead(utf8);
  e->headword = std::string(head.headword);
  e->reading = std::string(head.reading);
  std::vector<EntrySense> senses;
  // Overwrites what the caller may have set from the ranking, as Page does.
  e->common = ParseSenses(utf8, &senses);
  // Emptied first, so that parsing into a used entry does not append to its old content. Senses of
  // two glosses and one then give three fields, in one flat list.
  e->fields.clear();
  e->senses.clear();
  e->senses.reserve(senses.size());
  for (const EntrySense& s : senses) {
    Sense& sense = e->senses.emplace_back();
    AddLabels(s.labels, &sense.labels);
    sense.glosses.reserve(s.glosses.size());
    for (const LabeledGloss& g : s.glosses) {
      e->fields.emplace_back(g.field);
      EntryGloss& gloss = sense.glosses.emplace_back();
      AddLabels(g.labels, &gloss.labels);
      gloss.text = std::string(g.text);
    }
  }
}

std::vector<Label> LabelsOf(const Entry& e) {
  std::vector<Label> labels;
  for (const Sense& s : e.senses) {
    labels.insert(labels.end(), s.labels.begin(), s.labels.end());
    for (const EntryGloss& g : s.glosses)
      labels.insert(labels.end(), g.labels.begin(), g.labels.end());
  }
  // unique drops only neighbours, so equal codes must first be brought together: n, vi, n sorts to
  // n, n, vi and leaves n, vi.
  std::sort(labels.begin(), labels.end(),
            [](const Label& a, const Label& b) { return a.code < b.code; });
  labels.erase(std::unique(labels.begin(), labels.end()), labels.end());
  return labels;
}

std::string EntryText(const Entry& e, const EntryStyle& style) {
  const auto paint = [&](std::string* to, const char* colour,
                         std::string_view text) {
    if (style.colour) *to += colour;
    *to += text;
    // The reset ends every style at once, so painted pieces must not nest.
    if (style.colour) *to += "\x1b[0m";
  };
  const auto labels = [&](std::string* to, const std::vector<Label>& all) {
    if (all.empty()) return;
    std::string words;
    for (const Label& l : all)
      words += (words.empty() ? "" : ", ") + std::string(l.words);
    paint(to, "\x1b[2m", "[" + words + "]");
    *to += ' ';
  };
  std::string text;
  paint(&text, "\x1b[1m", e.headword);
  if (!e.reading.empty()) text += " [" + e.reading + "]";
  if (e.common) {
    text += "  ";
    paint(&text, "\x1b[32m", "common");
  }
  text += '\n';
  const std::vector<Sense>& senses = e.senses;
  // Three senses labelled n, n and vi are numbered 1 to 3, with brackets at the first and third.
  for (std::size_t i = 0; i < senses.size(); ++i) {
    text += "  ";
    if (senses.size() > 1) text += std::to_string(i + 1) + ". ";
    // A sense's labels are said when they change: those of the sense
    // before hold until then.
    if (i == 0 || senses[i].labels != senses[i - 1].labels)
      labels(&text, senses[i].labels);
    for (std::size_t k = 0; k < senses[i].glosses.size(); ++k) {
      const EntryGloss& g = senses[i].glosses[k];
      if (k > 0) text += "; ";
      labels(&text, g.labels);
      text += g.text;
    }
    text += '\n';
  }
  return text;
}

}  // namespace lookix

#include "reading/morphemes.h"

#include <mecab.h>

#include <cstring>

namespace lookix {

namespace {

// The comma-separated fields of a feature string; a field is never quoted
// in the dictionaries we read (IPADIC's nine fields).
std::vector<std::string_view> Fields(std::string_view feature) {
  std::vector<std::string_view> fields;
  for (std::size_t at = 0;;) {
    const std::size_t comma = feature.find(',', at);
    fields.push_back(feature.substr(at, comma - at));
    if (comma == std::string_view::npos) break;
    at = comma + 1;
  }
  return fields;
}

// MeCab's last error without the place in its own source it begins with
// ("param.cpp(69) [ifs] no such file..."), which says nothing to a reader.
std::string LastError() {
  std::string_view e = MeCab::getLastError();
  const std::size_t paren = e.find(") [");
  if (paren != std::string_view::npos && e.find(' ') > paren) {
    const std::size_t end = e.find("] ", paren);
    if (end != std::string_view::npos) e.remove_prefix(end + 2);
  }
  return std::string(e);
}

Morpheme MorphemeOf(const MeCab::Node& node) {
  Morpheme m;
  m.surface.assign(node.surface, node.length);
  const std::vector<std::string_view> f = Fields(node.feature);
  const auto field = [&](std::size_t i) {
    return std::string(i < f.size() ? f[i] : "*");
  };
  m.pos = field(0);
  m.pos1 = field(1);
  m.pos2 = field(2);
  m.pos3 = field(3);
  m.conjugation = field(4);
  m.form = field(5);
  m.base = field(6);
  if (m.base == "*") m.base = m.surface;
  // Words the dictionary lacks have seven fields, no reading.
  m.reading = f.size() > 7 && f[7] != "*" ? std::string(f[7]) : std::string();
  m.known = node.stat != MECAB_UNK_NODE;
  return m;
}

constexpr char kWhatToDo[] =
    " (install mecab-ipadic-utf8, or name a dictionary in UTF-8 with "
    "--mecab-dict DIR)";

}  // namespace

base::Status MorphemeReader::Open(const std::string& dictionary_dir,
                                  std::unique_ptr<MorphemeReader>* reader) {
  std::unique_ptr<MorphemeReader> r(new MorphemeReader);
  // MeCab's own argument parser, so a directory with blanks is one
  // argument; with no -d it reads mecabrc as the mecab command does.
  std::string arg0 = "mecab", arg1 = "-d", arg2 = dictionary_dir;
  char* argv[] = {arg0.data(), arg1.data(), arg2.data()};
  r->model_.reset(MeCab::Model::create(dictionary_dir.empty() ? 1 : 3, argv));
  if (r->model_ == nullptr) {
    return base::Status::Missing("MeCab cannot be started: " + LastError() +
                                 kWhatToDo);
  }
  r->tagger_.reset(r->model_->createTagger());
  if (r->tagger_ == nullptr) {
    return base::Status::Missing("MeCab cannot be started: " + LastError() +
                                 kWhatToDo);
  }
  const MeCab::DictionaryInfo* info = r->model_->dictionary_info();
  if (info == nullptr || info->charset == nullptr ||
      (strcasecmp(info->charset, "utf-8") != 0 &&
       strcasecmp(info->charset, "utf8") != 0)) {
    return base::Status::Error(base::Format(
        "MeCab's dictionary %s is in %s, not UTF-8%s",
        info != nullptr && info->filename != nullptr ? info->filename : "",
        info != nullptr && info->charset != nullptr ? info->charset : "?",
        kWhatToDo));
  }
  *reader = std::move(r);
  return base::Status::Ok();
}

MorphemeReader::~MorphemeReader() = default;

base::Status MorphemeReader::Read(std::string_view text,
                                  std::vector<Morpheme>* morphemes,
                                  std::vector<std::string>* gaps) const {
  morphemes->clear();
  gaps->clear();
  std::unique_ptr<MeCab::Lattice> lattice(model_->createLattice());
  if (lattice == nullptr) return base::Status::Error("MeCab has no memory");
  // MeCab reads on to a NUL in places, past the length it is given: it
  // reads a copy that ends in one, never the bytes after a view.
  const std::string sentence(text);
  text = sentence;
  lattice->set_sentence(text.data(), text.size());
  if (!tagger_->parse(lattice.get())) {
    const char* what = lattice->what();
    return base::Status::Error(std::string("MeCab cannot read the text: ") +
                               (what != nullptr ? what : "no reason given"));
  }
  const char* at = text.data();
  for (const MeCab::Node* node = lattice->bos_node(); node != nullptr;
       node = node->next) {
    if (node->stat == MECAB_BOS_NODE || node->stat == MECAB_EOS_NODE) continue;
    // MeCab skips blanks before a morpheme; they are the bytes between the
    // last one's end and this one's surface.
    gaps->emplace_back(at, node->surface);
    morphemes->push_back(MorphemeOf(*node));
    at = node->surface + node->length;
  }
  gaps->emplace_back(at, text.data() + text.size());
  return base::Status::Ok();
}

}  // namespace lookix

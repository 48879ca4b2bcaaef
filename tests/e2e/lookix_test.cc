// LOOKIX against a plain scan of the dictionary, and its check against
// damaged files.
#include <gtest/gtest.h>
#include <iconv.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/english_model.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

// Where the kanjidic package puts KANJIDIC.
constexpr char kSystemKanjidicPath[] = "/usr/share/edict/kanjidic";

// Converts the whole of `in` with one iconv call and returns what was written. A failed conversion
// is recorded as a test failure, with the input named, and does not stop the test.
std::string Convert(const std::string& in, const char* to, const char* from) {
  iconv_t cd = iconv_open(to, from);
  // Four bytes of room for each input byte are enough for both directions used here: a two-byte
  // EUC-JP character takes three bytes in UTF-8. With too little room iconv would stop early and
  // return -1.
  std::string out(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = out.data();
  std::size_t dst_left = out.size();
  // iconv moves `src` and `dst` on and counts both lengths down, so the size of the result is
  // known afterwards only from `dst_left`.
  std::size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
  iconv_close(cd);
  EXPECT_NE(r, static_cast<std::size_t>(-1)) << in;
  // Cuts off the unused tail of zero bytes; left on, it would make the result differ from any
  // dictionary text it is compared with.
  out.resize(out.size() - dst_left);
  return out;
}
std::string ToEuc(const std::string& utf8) {
  return Convert(utf8, "EUC-JP", "UTF-8");
}

// The plain scan: what a look-up must give, read straight off the pieces
// of the dictionary. The dictionaries here are ordered by headword, so the
// lines of a kanji's Lead range are all lines that begin with it.
std::string Headword(const std::string& piece) {
  // The headword ends at the first blank or at the line feed: "水 [みず] /(n) water/" gives "水". A
  // piece with neither is taken whole, as find_first_of then gives npos.
  return piece.substr(0, piece.find_first_of(" \n"));
}
// The text between the brackets after the headword, or an empty string where there is none: "水
// [みず] /(n) water/" gives "みず", while in "ねこ /(n) cat (kana spelling)/" the first character after
// the blank is a slash, so the result is empty.
std::string Reading(const std::string& piece) {
  std::size_t blank = piece.find(' ');
  if (blank == std::string::npos) return "";
  std::size_t at = piece.find_first_not_of(' ', blank);
  if (at == std::string::npos || piece[at] != '[') return "";
  std::string r = piece.substr(at + 1);
  // Stopping at the line feed too keeps a bracket that is not closed from taking the end of the
  // line into the reading.
  return r.substr(0, r.find_first_of("]\n"));
}
// Turns katakana into hiragana in EUC-JP, so that both spellings compare equal. The two rows
// differ only in their first byte: ネ is A5 CD and ね is A4 CD.
std::string Fold(std::string s) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char b = static_cast<unsigned char>(s[i]);
    // Only a first byte is looked at, as `i` moves by whole characters. An A5 that is the second
    // byte of a kanji must stay, or the kanji would become another one.
    if (b == 0xA5 && i + 1 < s.size()) s[i] = static_cast<char>(0xA4);
    // Character lengths in EUC-JP: three bytes after 8F, two for other bytes from 80 up, one for
    // ASCII. Holds steps in the same way.
    i += b == 0x8F ? 3 : (b >= 0x80 ? 2 : 1);
  }
  return s;
}
// Tells whether `text` begins with `q`, or with `anywhere` set, holds it at some character. Both
// are EUC-JP. A text shorter than `q` never enters the loop and gives false.
bool Holds(const std::string& text, const std::string& q, bool anywhere) {
  for (std::size_t i = 0; i + q.size() <= text.size();) {
    if (text.compare(i, q.size(), q) == 0) return true;
    if (!anywhere) return false;
    unsigned char b = static_cast<unsigned char>(text[i]);
    // Moving by characters keeps `q` from matching across a boundary, on the second byte of one
    // character and the first byte of the next.
    i += b == 0x8F ? 3 : (b >= 0x80 ? 2 : 1);
  }
  return false;
}

// Gives the offsets of the lines that `query` (UTF-8, not empty) must find, in dictionary order.
// The first byte of the query chooses the rule: a whole English word, a kanji in the headword, or
// a kana at the start of headword or reading. `contains` matters to the kanji rule alone.
std::vector<std::uint32_t> Scan(const std::string& dict,
                                const std::string& query, bool contains) {
  std::vector<std::uint32_t> out;
  unsigned char b1 = static_cast<unsigned char>(query[0]);
  for (const auto& p : english_model::Pieces(dict)) {
    if (b1 < 0x80) {
      std::string lower = query;
      for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      auto words = english_model::IndexedWords(p.bytes);
      // The query has to equal a whole indexed word, so "cat" does not match inside a longer word.
      // It is put in lower case first, which makes "CAT" and "cat" give the same lines.
      if (std::find(words.begin(), words.end(), lower) != words.end())
        out.push_back(p.offset);
      continue;
    }
    std::string q = ToEuc(query);
    // Lines whose first byte is A0 or below, such as those with an ASCII headword, are no answer
    // to a Japanese query, even if their reading would match.
    if (static_cast<unsigned char>(p.bytes[0]) <= 0xA0) continue;
    // Kana begin with E3 in UTF-8 and so go to the other branch. There both sides are folded, so
    // ネコ and ねこ find the same lines, and the match must be at the start.
    if (b1 >= 0xE4) {  // UTF-8 of a kanji: E4 to E9
      if (Holds(Headword(p.bytes), q, contains)) out.push_back(p.offset);
    } else if (Holds(Fold(Headword(p.bytes)), Fold(q), false) ||
               Holds(Fold(Reading(p.bytes)), Fold(q), false)) {
      out.push_back(p.offset);
    }
  }
  return out;
}

// Reads the offsets from one line of --offsets output: "cat: 10 20" gives 10 and 20, and a query
// that found nothing, printed as "cat:", gives an empty list. The offsets stay in the order
// printed.
std::vector<std::uint32_t> ParseOffsets(const std::string& line,
                                        const std::string& query) {
  std::vector<std::uint32_t> out;
  // rfind with position 0 can match at the very start only, so it is a test for a prefix. The
  // tests below use it the same way.
  EXPECT_EQ(line.rfind(query + ":", 0), 0u) << line;
  std::istringstream in(line.substr(query.size() + 1));
  std::uint32_t v;
  while (in >> v) out.push_back(v);
  return out;
}

// Fixture for runs of LOOKIX in the test's own directory. A test first calls Build, which leaves
// EDICT, GLOSIX.DIC and KANTIX.DIC there, and then Lookix, which needs no file options because the
// program finds those names in its current directory.
class LookixTest : public ProgramTest {
 protected:
  void Build(const std::string& dict, const std::string& glosix = kGlosix,
             const std::string& kantix = kKantix) {
    // The dictionary has to be there before the builders run, since they are started with no
    // arguments and read EDICT from the directory.
    WriteFile(Path("EDICT"), dict);
    // A failed ASSERT here leaves Build only; the calling test goes on and its look-ups then fail
    // as well.
    ASSERT_EQ(RunProgram(glosix, {}, dir_).status, 0);
    ASSERT_EQ(RunProgram(kantix, {}, dir_).status, 0);
  }
  // The output is captured and not a terminal, so entries come out as whole dictionary lines with
  // no colour and no limit on their number; RunOnTerminal is for the other form.
  RunResult Lookix(const std::vector<std::string>& args) {
    return RunProgram(kLookix, args, dir_);
  }
  // Asks LOOKIX for the offsets of each query and compares them with Scan's. The vectors are
  // compared as they stand, so a missing line, a line given twice and a wrong order all fail. The
  // indexes must already be built from the same `dict`.
  void ExpectLikeTheScan(const std::string& dict) {
    struct Query {
      std::string text;
      bool contains;
    };
    // What a query must find is not written here but worked out by Scan, so the same list serves
    // the sample and the real dictionary, and a query may find nothing in one of them. Pairs such
    // as ねこ and ネコ, or "cat" and "CAT", test the folding.
    const Query queries[] = {
        {"water", false},    {"cat", false},    {"CAT", false},
        {"bat", false},      {"caw", false},    {"sake", false},
        {"language", false}, {"Japan", false},  {"reactor", false},
        {"日本", false},     {"日", false},     {"本", true},
        {"語", true},        {"人々", false},   {"木", true},
        {"水曜日", false},   {"熙", false},     {"ねこ", false},
        {"ネコ", false},     {"が", false},     {"ガ", false},
        {"に", false},       {"にほん", false}, {"あいさつ", false},
        {"か", false},       {"ニホン", false}, {"ア", false},
        {"ん", false},
    };
    for (const Query& q : queries) {
      std::vector<std::string> args = {"--offsets"};
      // Without -c a kanji query must stand at the start of the headword: 本 finds 日本 only with it.
      if (q.contains) args.push_back("-c");
      args.push_back(q.text);
      auto r = Lookix(args);
      std::vector<std::uint32_t> want = Scan(dict, q.text, q.contains);
      // Finding nothing is exit status 1, which is apart from the 2 used for errors.
      EXPECT_EQ(r.status, want.empty() ? 1 : 0) << q.text << r.err;
      EXPECT_EQ(ParseOffsets(r.out, q.text), want) << q.text;
    }
  }
};

TEST_F(LookixTest, SampleLookUpsEqualAPlainScan) {
  Build(Sample());
  ExpectLikeTheScan(Sample());
}

TEST_F(LookixTest, SpilledFilesGiveTheSameAnswers) {
  // These builders work with a store budget of 12, so their indexes come about by another path
  // than those of the plain builders. The answers must not depend on which pair wrote the files.
  Build(Sample(), std::string(TEST_BIN_DIR) + "/GLOSIX_12",
        std::string(TEST_BIN_DIR) + "/KANTIX_12");
  ExpectLikeTheScan(Sample());
}

TEST_F(LookixTest, RealDictionaryLookUpsEqualAPlainScan) {
  // An empty string stands for a dictionary that is not installed; the test is then skipped, not
  // failed.
  const std::string& dict = RealDictionaryFitted();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  Build(dict);
  ExpectLikeTheScan(dict);
}

// Words the indexes leave out are found by reading the dictionary: short
// words and stop words in the glosses, headwords that begin with neither a
// kanji nor a kana. Only a query of no letters cannot be looked up.
TEST_F(LookixTest, WordsTheIndexesLeaveOut) {
  Build(Sample());
  struct Case {
    std::string query;
    int status;
    std::string first_line;  // of the output
    std::string err;
  };
  // A query can give both entries and a message: for "to see" the word "to" is reported as not
  // indexed, yet the status is 0 because lines were found. "ox" and 々 find nothing and give no
  // message.
  const Case cases[] = {
      {"I", 0, "私 [わたし] /(pn) I/me/(P)/", ""},
      {"to see", 0,
       "見る [みる] /(v1,vt) (1) to see/to look/to watch/(v1,vt) (2) to "
       "examine/to judge/(P)/",
       // The lines of the words the index holds, as always.
       "LOOKIX: \"to\" is not indexed: words of fewer than 3 letters are not "
       "indexed\n"},
      {"the", 0,
       "が /(prt) (1) indicates the subject of a sentence/(conj) (2) "
       "but/however/(P)/",
       ""},
      {"ox", 1, "", ""},
      {"!?", 1, "",
       "LOOKIX: \"!?\" is not indexed: only words of the letters a to z are "
       "indexed\n"},
      {"々", 1, "", ""},
  };
  for (const Case& c : cases) {
    auto r = Lookix({c.query});
    EXPECT_EQ(r.status, c.status) << c.query;
    // With no output, find gives npos and substr the empty string, so the same comparison also
    // serves the cases that expect nothing.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), c.first_line) << c.query;
    EXPECT_EQ(r.err, c.err) << c.query;
  }
  // The ASCII line of the sample is no entry, whatever its headword.
  EXPECT_EQ(Lookix({"--count", "the adv"}).out, "the adv: 0\n");
}

// A query is read as a learner means it, with no option: romaji that is
// no English word as kana, a sentence as its words; each said so.
TEST_F(LookixTest, RomajiAndSentencesWithNoOption) {
  Build(Sample());
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out_begins, err;
  };
  // One sentence is read twice to tell the two splitters apart: MeCab keeps です whole, while the
  // longest match in the sample dictionary cuts it into で and す. The last cases turn the reading
  // off: with --no-deinflect or --count the query is taken as typed, finds nothing and gets no
  // message.
  const Case cases[] = {
      {{"neko"}, 0, "猫 [ねこ] /(n) cat/\n", "LOOKIX: neko: romaji for ねこ\n"},
      {{"cat"}, 0, "猫 [ねこ] /(n) cat/\n", ""},
      // Read by MeCab: です whole.
      {{"私は猫が好きです"},
       0,
       "==> 私 <==\n私 [わたし] /(pn) I/me/(P)/\n==> は <==\n",
       "LOOKIX: 私は猫が好きです: 私 | は | 猫 | が | 好き | です\n"},
      // Without MeCab's dictionary, the dictionary's longest match, and
      // why, in a line of its own.
      {{"--mecab-dict", "/nonexistent", "私は猫が好きです"},
       0,
       "==> 私 <==\n私 [わたし] /(pn) I/me/(P)/\n==> は <==\n",
       "LOOKIX: 私は猫が好きです: 私 | は | 猫 | が | 好き | で | す\n"
       "LOOKIX: 私は猫が好きです: the words are the dictionary's longest "
       "matches, not read by MeCab: MeCab cannot be started: no such file or "
       "directory: /nonexistent/dicrc (install mecab-ipadic-utf8, or name a "
       "dictionary in UTF-8 with --mecab-dict DIR)\n"},
      // As typed, nothing of the kind.
      {{"--no-deinflect", "neko"}, 1, "", ""},
      {{"--no-deinflect", "私は猫が好きです"}, 1, "", ""},
      {{"--count", "neko"}, 1, "neko: 0\n", ""},
  };
  for (const Case& c : cases) {
    auto r = Lookix(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    // Compares as many bytes as the case gives, so a case can name the first entries and leave out
    // the rest of a long output.
    EXPECT_EQ(r.out.substr(0, c.out_begins.size()), c.out_begins)
        << c.args.back() << "\n"
        << r.out;
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
}

// A query that finds nothing: the nearest words on standard error, exit 1
// as before; none for a script's --count or --offsets.
TEST_F(LookixTest, TyposGetTheNearestWords) {
  // water is held by more common lines than war; wart and watt by none.
  Build(Dictionary({"水 [みず] /(n) water/(P)/", "湯 [ゆ] /(n) hot water/(P)/",
                    "戦争 [せんそう] /(n) war/(P)/", "疣 [いぼ] /(n) wart/",
                    "ワット /(n) watt/", "猫 [ねこ] /(n) cat/(P)/"}));
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  // All four of water, war, wart and watt are one slip away from "watr", but three are named:
  // water first, held by two common lines, then war, held by one, then wart; watt is left out. In
  // the case of two queries the status is 0 because "cat" was found.
  const Case cases[] = {
      {{"watr"},
       1,
       "LOOKIX: watr: nothing found; did you mean water, war or wart?\n"},
      {{"wter"}, 1, "LOOKIX: wter: nothing found; did you mean water?\n"},
      {{"ねご"}, 1, "LOOKIX: ねご: nothing found; did you mean ねこ?\n"},
      {{"xyzzy"}, 1, ""},
      {{"wter", "cat"},
       0,
       "LOOKIX: wter: nothing found; did you mean water?\n"},
      {{"--count", "watr"}, 1, ""},
      {{"--offsets", "watr"}, 1, ""},
  };
  for (const Case& c : cases) {
    auto r = Lookix(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
}

// On a terminal, the first entries of a search as a learner reads them and
// a line on the rest; piped, every line as the dictionary holds it.
TEST_F(LookixTest, OnATerminal) {
  // The dictionary starts with the first line of the sample, its header, so that the entries made
  // below are not taken for one.
  std::string dict = Sample().substr(0, Sample().find('\n') + 1);
  std::string bad;
  const std::string kanji[] = {"\xc7\xad"};  // 猫
  dict += kanji[0] + " [\xa4\xcd\xa4\xb3] /(n) cat/(P)/\n";
  // Eleven more headwords, 猫 followed by a full-width letter: A3 C1 is Ａ in EUC-JP, and adding `i`
  // up to 10 gives Ｂ to Ｋ. With plain 猫 that makes 12 entries for "cat".
  for (int i = 0; i < 11; ++i)
    dict += kanji[0] + "\xa3" + static_cast<char>(0xc1 + i) +
            " /(n) cat number " + std::to_string(i) + "/\n";
  Build(dict);
  // `entries` collects the form shown on a terminal and `lines` the plain dictionary lines, both
  // in the order expected from the program.
  std::string entries = "猫 [ねこ]  common\n  [noun] cat\n";
  std::string lines = "猫 [ねこ] /(n) cat/(P)/\n";
  for (int i = 0; i < 11; ++i) {
    // The same letters in UTF-8, where Ａ is EF BC A1. The last byte runs from A1 to AB here, so
    // the first two stay the same.
    const std::string head = "猫" + std::string("\xef\xbc") +
                             static_cast<char>(0xa1 + i);  // Ａ to Ｋ
    const std::string n = std::to_string(i);
    // Ten entries are shown by default: 猫 and the nine with `i` from 0 to 8.
    if (i < 9) entries += head + "\n  [noun] cat number " + n + "\n";
    lines += head + " /(n) cat number " + n + "/\n";
  }
  // 12 entries less the 10 shown leave the 2 named here.
  const std::string more =
      "(2 more: --all shows them all, --first N the first N)\n";
  auto r = RunOnTerminal(kLookix, {"cat"}, dir_, {"NO_COLOR=1"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, entries + more);
  // Colour unless NO_COLOR says no.
  r = RunOnTerminal(kLookix, {"--first", "1", "cat"}, dir_, {"NO_COLOR"});
  // Asking for one entry with --first gives no line on the rest, although eleven more were found.
  // The codes are bold for the headword, green for the common mark and dim for the part of speech.
  EXPECT_EQ(r.out,
            "\x1b[1m猫\x1b[0m [ねこ]  \x1b[32mcommon\x1b[0m\n"
            "  \x1b[2m[noun]\x1b[0m cat\n");
  r = RunOnTerminal(kLookix, {"--edict", "cat"}, dir_, {"NO_COLOR"});
  // 猫Ｊ is the eleventh line, so cutting before it leaves the first ten. --edict changes the form
  // of the entries but not how many are shown.
  EXPECT_EQ(r.out, lines.substr(0, lines.find("猫Ｊ")) + more);
  // With --all and --edict together a terminal gets the same bytes as the piped run below.
  r = RunOnTerminal(kLookix, {"--all", "--edict", "cat"}, dir_);
  EXPECT_EQ(r.out, lines);
  EXPECT_EQ(Lookix({"cat"}).out, lines);
}

// On a terminal, at its width: senses broken at blanks and continued under
// their text, Japanese between its characters; 80 columns where the
// terminal tells no width and COLUMNS none either.
TEST_F(LookixTest, AtTheTerminalsWidth) {
  Build(Dictionary({
      "行く [いく] /(v5k-s,vi) (1) to go/to move (in a direction or towards a "
      "specific location)/to head (towards)/(v5k-s,vi) (2) to proceed/(P)/",
      "行ったり来たり [いったりきたり] /(exp,vs) going to and fro/(P)/",
  }));
  // The last argument is the width in columns. The first sense line is 39 columns long up to
  // "class,", so "intransitive]" has to go to the next line, under the text and not under the
  // number.
  auto r = RunOnTerminal(kLookix, {"行く"}, dir_, {"NO_COLOR=1"}, 40);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "行く [いく]  common\n"
            "  1. [Godan verb of the iku/yuku class,\n"
            "     intransitive] to go; to move (in a\n"
            "     direction or towards a specific\n"
            "     location); to head (towards)\n"
            "  2. to proceed\n");
  // Japanese characters take two columns: the six of 行ったり来た fill all 12. The next line, り [いったり,
  // is 2 + 1 + 1 + 8 = 12 as well. English words are not cut, so "common" moves to a line of its
  // own.
  r = RunOnTerminal(kLookix, {"行ったり来たり"}, dir_, {"NO_COLOR=1"}, 12);
  EXPECT_EQ(r.out,
            "行ったり来た\nり [いったり\nきたり]\ncommon\n"
            "  [expression,\n  noun\n  taking\n  suru]\n  going to\n"
            "  and fro\n");
  // No width told: 80 columns, or COLUMNS.
  r = RunOnTerminal(kLookix, {"行く"}, dir_, {"NO_COLOR=1", "COLUMNS"});
  // The inner find gives the first line feed and the outer one the second, so the first two lines
  // are compared. The second is 74 columns long; " direction" would bring it to 84, past 80.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
            "行く [いく]  common\n"
            "  1. [Godan verb of the iku/yuku class, intransitive] to go; to "
            "move (in a\n");
  // COLUMNS counts when the terminal tells no width: the second line breaks where it did on the
  // terminal of 40 columns.
  r = RunOnTerminal(kLookix, {"行く"}, dir_, {"NO_COLOR=1", "COLUMNS=40"});
  EXPECT_EQ(r.out.substr(0, r.out.find('\n', r.out.find('\n') + 1) + 1),
            "行く [いく]  common\n  1. [Godan verb of the iku/yuku class,\n");
}

// With no dictionary anywhere, what to install or run.
TEST_F(LookixTest, NoIndexSaysWhatToDo) {
  // A path that does not exist, given to the program through env as its system index directory.
  // Without it a system index installed on the machine could answer the query and the test would
  // fail there.
  const std::string none = Path("none");
  auto r = RunProgram("/usr/bin/env",
                      {"LOOKIX_INDEX_DIR=" + none, kLookix, "water"}, dir_);
  // Status 2, as there is nothing to search; 1 would mean that the word was looked up and not
  // found.
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  // The words of each line are file_choice_test's: here, that they reach
  // the user, and that the way out is named.
  EXPECT_EQ(r.err.rfind("LOOKIX: there is no dictionary to look words up "
                        "in: the current directory holds no EDICT and its "
                        "index files, and there is no system index in " +
                            none + ".\n",
                        0),
            0u)
      << r.err;
  // The three ways out (install the package, build a set, use a set) are searched for by a part of
  // their text, so the rest of the wording may change without breaking this test.
  for (const char* named :
       {"sudo apt install edict", "edict-indexes\n",
        "LOOKIX:     build-dictionary-set ", "LOOKIX:     LOOKIX --set "})
    EXPECT_NE(r.err.find(named), std::string::npos) << named << "\n" << r.err;
  // A file of the three here: the message names the one missing.
  WriteFile(Path("EDICT"), Sample());
  // EDICT is now there without its indexes, so the general advice must give way to a message about
  // the missing file.
  r = RunProgram("/usr/bin/env", {"LOOKIX_INDEX_DIR=" + none, kLookix, "water"},
                 dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("GLOSIX.DIC"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("no dictionary to look words up in"), std::string::npos);
}

TEST_F(LookixTest, OutputForms) {
  Build(Sample());
  auto r = Lookix({"water"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "水 [みず] /(n) water/\n");
  // --raw gives the bytes of the dictionary, in EUC-JP; without it the output is UTF-8.
  r = Lookix({"--raw", "water"});
  EXPECT_EQ(r.out, "\xbf\xe5 [\xa4\xdf\xa4\xba] /(n) water/\n");
  // One query that finds something is enough for status 0: zebra has no line, and its count of 0
  // is still printed.
  r = Lookix({"--count", "cat", "ネコ", "zebra"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "cat: 3\nネコ: 3\nzebra: 0\n");
  // With several queries a heading stands before the lines of each, even one that found nothing;
  // with one query there is none. 水 also finds 水曜日, since a kanji query matches the beginning of a
  // headword.
  r = Lookix({"water", "zebra", "水"});
  EXPECT_EQ(
      r.out,
      "==> water <==\n水 [みず] /(n) water/\n==> zebra <==\n==> 水 <==\n"
      "水 [みず] /(n) water/\n水曜日 [すいようび] /(n-adv,n-t) Wednesday/\n");
  r = Lookix({"zebra"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  // The long line is printed whole.
  r = Lookix({"gloss"});
  EXPECT_EQ(r.status, 0);
  EXPECT_GT(r.out.size(), 1023u);
  EXPECT_EQ(r.out.rfind("長文", 0), 0u);
  r = Lookix({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Usage: LOOKIX"), std::string::npos);
}

TEST_F(LookixTest, RankedAndFirst) {
  Build(Sample());
  const std::string kana = "ねこ /(n) cat (kana spelling)/\n";
  const std::string katakana = "ネコ /(n) cat (katakana spelling)/\n";
  const std::string kanji = "猫 [ねこ] /(n) cat/\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  // In the dictionary the order is ねこ, ネコ, 猫. Ranked, 猫 comes first because its headword is one
  // character long. A --first larger than the number of lines gives them all, and --count still
  // says 3 with --first 1, as it counts what was found and not what would be shown.
  const Case cases[] = {
      // Ranked: the shortest headword, then kana above a loanword's
      // katakana; the host's order on request.
      {{"cat"}, kanji + kana + katakana},
      {{"--ranked", "cat"}, kanji + kana + katakana},
      {{"--first", "1", "cat"}, kanji},
      {{"--dictionary-order", "cat"}, kana + katakana + kanji},
      {{"--dictionary-order", "--first", "2", "cat"}, kana + katakana},
      {{"--first", "9", "cat"}, kanji + kana + katakana},
      {{"--raw", "--first", "1", "cat"},
       "\xc7\xad [\xa4\xcd\xa4\xb3] /(n) cat/\n"},
      {{"--count", "--ranked", "--first", "1", "cat"}, "cat: 3\n"},
  };
  for (const Case& c : cases) {
    auto r = Lookix(c.args);
    EXPECT_EQ(r.status, 0) << c.args.back();
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
  }
  // The offsets of the same order.
  const std::vector<std::uint32_t> all =
      ParseOffsets(Lookix({"--offsets", "cat"}).out, "cat");
  // Must stop the test when it fails, because all[2] is read below.
  ASSERT_EQ(all.size(), 3u);
  // `all` is in dictionary order: ねこ, ネコ, 猫. Ranked, 猫 (all[2]) leads and ねこ (all[0]) follows, so
  // the first two offsets are not in rising order.
  EXPECT_EQ(
      ParseOffsets(Lookix({"--offsets", "--ranked", "--first", "2", "cat"}).out,
                   "cat"),
      (std::vector<std::uint32_t>{all[2], all[0]}));
  // A number followed by other text, such as "2x", is refused like a word or an empty value, and
  // is not read as 2.
  for (const char* bad : {"0", "-1", "x", "2x", ""}) {
    auto r = Lookix({"--first", bad, "cat"});
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(
        r.err,
        "LOOKIX: --first takes a number from 1 up\nTry 'LOOKIX --help'.\n")
        << bad;
  }
}

TEST_F(LookixTest, RankedOnTheRealDictionary) {
  const std::string& dict = RealDictionaryFitted();
  if (dict.empty())
    GTEST_SKIP() << "no /usr/share/edict/edict: apt-get install edict";
  Build(dict);
  // The exact, common word among the first three; as many lines as the
  // host's order, each once.
  auto r = Lookix({"--ranked", "--first", "3", "water"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("水 [みず]"), std::string::npos) << r.out;
  std::vector<std::uint32_t> ranked =
      ParseOffsets(Lookix({"--offsets", "--ranked", "water"}).out, "water");
  std::vector<std::uint32_t> plain =
      ParseOffsets(Lookix({"--offsets", "water"}).out, "water");
  // The unranked offsets already rise, so after sorting the two lists are equal only if ranking
  // neither lost a line nor gave one twice.
  std::sort(ranked.begin(), ranked.end());
  EXPECT_EQ(ranked, plain);
}

// A dictionary of a few verbs and the words of a sentence.
const std::vector<std::string> kWordsOfASentence = {
    "食べる [たべる] /(v1,vt) to eat/(P)/",
    "見る [みる] /(v1,vt) to see/(P)/",
    "私 [わたし] /(pn) I/(P)/",
    "は /(prt) topic marker particle/(P)/",
    "猫 [ねこ] /(n) cat/(P)/",
    "が /(prt) subject marker particle/(P)/",
    "好き [すき] /(adj-na,n) liked/(P)/",
    "食べ物 [たべもの] /(n) food/(P)/",
};

TEST_F(LookixTest, InflectedWordsAndSentences) {
  Build(Dictionary(kWordsOfASentence));
  const std::string eat = "食べる [たべる] /(v1,vt) to eat/(P)/\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  // The message names the forms from the verb outwards: 食べる, causative, passive, negative, past.
  // In 猫を見た the particle を is listed among the words but has no heading, as this small dictionary
  // does not hold it, and 見た is headed by 見る, the form that was found.
  const Case cases[] = {
      // A query that is no word is looked up as the forms it inflects.
      {{"食べさせられなかった"},
       0,
       eat,
       "LOOKIX: 食べさせられなかった: causative, passive, negative, past of "
       "食べる\n"},
      {{"-r", "tabemashita"},
       0,
       eat,
       "LOOKIX: tabemashita: polite, past of たべる\n"},
      {{"--no-deinflect", "食べた"}, 1, "", ""},
      // Offsets and counts stay those of the query as typed.
      {{"--offsets", "食べた"}, 1, "食べた:\n", ""},
      {{"--count", "食べた"}, 1, "食べた: 0\n", ""},
      // A word the dictionary has is only itself.
      {{"猫"}, 0, "猫 [ねこ] /(n) cat/(P)/\n", ""},
      // A sentence, word by word, on request.
      {{"--split", "私は猫が好き"},
       0,
       "==> 私 <==\n私 [わたし] /(pn) I/(P)/\n==> は <==\n"
       "は /(prt) topic marker particle/(P)/\n==> 猫 <==\n"
       "猫 [ねこ] /(n) cat/(P)/\n==> が <==\n"
       "が /(prt) subject marker particle/(P)/\n==> 好き <==\n"
       "好き [すき] /(adj-na,n) liked/(P)/\n",
       "LOOKIX: 私は猫が好き: 私 | は | 猫 | が | 好き\n"},
      {{"--split", "猫を見た"},
       0,
       "==> 猫 <==\n猫 [ねこ] /(n) cat/(P)/\n==> 見る <==\n"
       "見る [みる] /(v1,vt) to see/(P)/\n",
       "LOOKIX: 猫を見た: 猫 | を | 見た\nLOOKIX: 見た: past of 見る\n"},
  };
  for (const Case& c : cases) {
    auto r = Lookix(c.args);
    EXPECT_EQ(r.status, c.status) << c.args.back();
    EXPECT_EQ(r.out, c.out) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
  }
}

TEST_F(LookixTest, KanjiDetails) {
  // Two entries of different fullness. 唖 has no grade, frequency or JLPT field, so its details
  // must leave those lines out, and its two stroke fields, S10 and S11, test that the first is the
  // one shown.
  WriteFile(
      Path("KANJIDIC"),
      Dictionary({"本 4B5C U672c B2 G1 S5 F10 J4 ホン もと T1 まと ごう {book} "
                  "{main} {counter for long things}",
                  "唖 3022 U5516 B30 S10 S11 ア おし -お.し {mute}"}));
  WriteFile(Path("other"), Dictionary({"唖 3022 S10 {mute}"}));
  // From the fields of 本: S5 gives the strokes, B2 the radical, G1 the grade, J4 the JLPT level
  // and F10 the frequency. Katakana readings are listed as on, hiragana ones as kun, and those
  // after T1 as nanori.
  const std::string hon =
      "本  5 strokes\n    radical: ⼁ (2)\n    grade: jōyō, taught in grade 1\n"
      "    JLPT: old level 4 of 4, the easiest\n"
      "    frequency: the 10th most used in newspapers\n    on: ホン\n    kun: もと\n    nanori: まと, ごう\n"
      "    meanings: book; main; counter for long things\n";
  const std::string ao =
      "唖  10 strokes\n    radical: ⼝ (30)\n    on: ア\n    kun: おし, -お.し\n"
      "    meanings: mute\n";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  };
  // An argument of several kanji gives details for each, with a blank line between. A character
  // that is not in the file is reported, but the status is 1 only if nothing was found; a file
  // that cannot be opened or a missing argument gives 2.
  const Case cases[] = {
      {{"kanji", "本"}, 0, hon, ""},
      {{"kanji", "本唖", "ね"},
       0,
       hon + "\n" + ao,
       "LOOKIX: ね: not in KANJIDIC\n"},
      {{"kanji", "水"}, 1, "", "LOOKIX: 水: not in KANJIDIC\n"},
      {{"kanji", "-k", "other", "唖"},
       0,
       "唖  10 strokes\n    meanings: mute\n",
       ""},
      {{"kanji", "-k", "nothere", "本"},
       2,
       "",
       "LOOKIX: nothere: No such file or directory\n"},
      {{"kanji"}, 2, "", "LOOKIX: no kanji given\nTry 'LOOKIX --help'.\n"},
  };
  for (const Case& c : cases) {
    auto r = Lookix(c.args);
    EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
    EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
  }
  // The system's file, when the package is installed, in a directory
  // without one of its own.
  if (::access(kSystemKanjidicPath, R_OK) == 0) {
    // The directory's own KANJIDIC comes first, so it has to go before the system's file can be
    // used.
    ASSERT_EQ(std::remove(Path("KANJIDIC").c_str()), 0);
    auto r = Lookix({"kanji", "日"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("日  4 strokes\n    radical: ⽇ (72)\n    grade: jōyō, taught in grade 1", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("    meanings: day; sun; Japan"), std::string::npos)
        << r.out;
  }
}

TEST_F(LookixTest, Errors) {
  Build(Sample());
  // One byte less than the table of an English index, which is 10000 entries of 4 bytes.
  WriteFile(Path("short.dic"), std::string(39999, '\0'));
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // The indexes are told apart by their first table entry, the offset where the lists begin right
  // after the table: 40000 for 10000 entries, 26000 for 6500. Each query is of the language whose
  // index is wrong, so that this index is read.
  const Case cases[] = {
      {{"-d", "nothere", "water"},
       "LOOKIX: nothere: No such file or directory\n"},
      {{"-e", "nothere", "water"},
       "LOOKIX: nothere: No such file or directory\n"},
      {{"-j", "nothere", "水"}, "LOOKIX: nothere: No such file or directory\n"},
      {{"-e", "short.dic", "water"},
       "LOOKIX: short.dic: too short for an English index: 39999 bytes, its "
       "table alone is 40000\n"},
      {{"-e", "KANTIX.DIC", "water"},
       "LOOKIX: KANTIX.DIC: not an English index: its table does not begin "
       "with the offset 40000\n"},
      {{"-j", "GLOSIX.DIC", "水"},
       "LOOKIX: GLOSIX.DIC: not a Japanese index: its table does not begin "
       "with the offset 26000\n"},
      {{"한국"},
       "LOOKIX: \"한국\": the character \"한\" has no EUC-JP form, so no "
       "dictionary line holds it\n"},
      {{"--frobnicate", "x"},
       "LOOKIX: unknown option --frobnicate\nTry 'LOOKIX --help'.\n"},
      {{}, "LOOKIX: no query given\nTry 'LOOKIX --help'.\n"},
      {{"-d"}, "LOOKIX: option -d needs a file name\nTry 'LOOKIX --help'.\n"},
  };
  for (const Case& c : cases) {
    auto r = Lookix(c.args);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  // An index built from another dictionary.
  WriteFile(Path("small"), "\xbf\xe5 /x/\n");
  // The dictionary "small" is 7 bytes long, while GLOSIX.DIC still holds the offsets of the
  // sample's lines. An offset past the end must be reported and not read.
  auto r = Lookix({"-d", "small", "water"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("past the end of the dictionary"), std::string::npos)
      << r.err;
}

// Check: good files pass; every corruption of a table of them is reported.
class LookixCheckTest : public LookixTest {
 protected:
  // Table entries hold the offset plus FFFF0000, modulo 2^32, so 40000 (9C40) is stored as
  // FFFF9C40 and 65536 as 0. The unsigned subtraction wraps and gives the offset back in both
  // cases.
  std::uint32_t Entry(const std::string& f, std::size_t i) {
    return Entry32(f, i) - 0xFFFF0000u;
  }
  // The reverse of Entry. Exactly four bytes are replaced, so nothing after the entry moves.
  void SetEntry(std::string* f, std::size_t i, std::uint32_t v) {
    f->replace(4 * i, 4, Le32(v + 0xFFFF0000u));
  }
  // Removes the 3 bytes at `at` from a list whose table entries are
  // `first_entry` on, fixing up the entries after it.
  void RemoveOffset(std::string* f, std::uint32_t at, std::size_t after_entry,
                    std::size_t entries) {
    // Offsets in the lists are 3 bytes long. The lists lie after the table, so erasing here does
    // not move the table entries that are changed next.
    f->erase(at, 3);
    // Lists after the shortened one now begin 3 bytes earlier. Were their entries left alone,
    // check would meet a broken table and not the one missing line the case is about.
    for (std::size_t i = after_entry; i < entries; ++i)
      SetEntry(f, i, Entry(*f, i) - 3);
  }
  // Checks the two given indexes against the EDICT that Build wrote. They get names of their own,
  // so the built files stay as they are and the reports begin with e.dic or j.dic.
  RunResult Check(const std::string& english, const std::string& japanese) {
    WriteFile(Path("e.dic"), english);
    WriteFile(Path("j.dic"), japanese);
    return Lookix({"check", "-e", "e.dic", "-j", "j.dic"});
  }
};

TEST_F(LookixCheckTest, GoodFilesOfBothWriters) {
  // 0 stands for the plain builders, 12 for those with a small store, whose file names end in _12.
  // The second round writes over the files of the first.
  for (int budget : {0, 12}) {
    std::string suffix = budget ? "_" + std::to_string(budget) : "";
    Build(Sample(),
          budget ? std::string(TEST_BIN_DIR) + "/GLOSIX" + suffix : kGlosix,
          budget ? std::string(TEST_BIN_DIR) + "/KANTIX" + suffix : kKantix);
    auto r = Lookix({"check"});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("checked: all is well\n"), std::string::npos) << r.out;
  }
}

TEST_F(LookixCheckTest, EveryCorruptionIsReported) {
  const std::string dict = Sample();
  Build(dict);
  // Kept as built; the cases below damage copies.
  const std::string e = ReadFile(Path("GLOSIX.DIC"));
  const std::string j = ReadFile(Path("KANTIX.DIC"));
  // A non-empty English bucket and kanji record, and a kana group.
  const std::size_t water = 818;
  // The number of 本, whose EUC-JP bytes are CB DC: (CB - B0) * 94 + (DC - A1) = 27 * 94 + 59 =
  // 2597.
  const std::size_t hon = 2597;  // 本, listed by 日本, 日本語, 日本酒
  // The table of the Japanese index has 6500 entries: 6400 for kanji, then 100 for kana groups, so
  // group 1 is entry 6401.
  const std::size_t group_a = 6400 + 1;
  // A list ends where the next entry points, so two equal entries would mean an empty list, and
  // the damage below would hit the bytes of another one.
  ASSERT_GT(Entry(e, water + 1), Entry(e, water));
  // A kanji record is a 3-byte Lead and then 3-byte offsets. More than 6 bytes means at least two
  // offsets, which the case of the list out of order needs in order to swap them.
  ASSERT_GT(Entry(j, hon + 1) - Entry(j, hon), 6u);
  ASSERT_GT(Entry(j, group_a + 1), Entry(j, group_a));

  struct Case {
    const char* name;
    std::function<void(std::string* e, std::string* j)> damage;
    std::string report;  // a part of what check must print
  };
  const Case cases[] = {
      {"two English table entries swapped",
       [&](std::string* e, std::string*) {
         // The bucket is not empty, so after the swap entry 818 is larger than entry 819, and the
         // table no longer rises.
         std::uint32_t a = Entry(*e, water), b = Entry(*e, water + 1);
         SetEntry(e, water, b);
         SetEntry(e, water + 1, a);
       },
       "e.dic: table entry 819 is"},
      {"an English list cut short",
       [&](std::string* e, std::string*) {
         // Three bytes before the next bucket lies the last offset of this one. With the table put
         // right the file is sound in itself, so the loss shows only against the dictionary.
         RemoveOffset(e, Entry(*e, water + 1) - 3, water + 1, 10000);
       },
       "e.dic: bucket 818: lacks the line at"},
      {"an offset moved one byte into a line",
       [&](std::string* e, std::string*) { (*e)[Entry(*e, water)] += 1; },
       "is not the start of a line of the dictionary"},
      {"a line removed from a kanji list",
       [&](std::string*, std::string* j) {
         // The 3 added skip the Lead, so the first offset of the list is the one removed.
         RemoveOffset(j, Entry(*j, hon) + 3, hon + 1, 6500);
       },
       "j.dic: kanji record 2597: lacks the line at"},
      {"a wrong Lead",
       [&](std::string*, std::string* j) { (*j)[Entry(*j, hon)] += 1; },
       "j.dic: kanji record 2597, byte"},
      {"a kana record off by one",
       [&](std::string*, std::string* j) { (*j)[Entry(*j, group_a) + 3] += 1; },
       "j.dic: kana group 1, byte"},
      {"a kanji list out of order",
       [&](std::string*, std::string* j) {
         // Swaps the first two offsets after the Lead. The record still lists the same lines, so a
         // comparison that ignored order would miss it.
         std::uint32_t at = Entry(*j, hon) + 3;
         std::string first = j->substr(at, 3);
         j->replace(at, 3, j->substr(at + 3, 3));
         j->replace(at + 3, 3, first);
       },
       "the list is out of order"},
      {"a line listed under a key it does not carry",
       [&](std::string* e, std::string*) {
         // Offset 0 is the start of a real line, so the test for line starts passes; what is wrong
         // is that this line does not hold the word of the bucket.
         std::uint32_t at = Entry(*e, water);
         (*e)[at] = 0;  // the first line of the dictionary
         (*e)[at + 1] = 0;
         (*e)[at + 2] = 0;
       },
       "which does not carry its key"},
      {"the English index given as the Japanese",
       [](std::string* e, std::string* j) { *j = *e; },
       "j.dic: not a Japanese index"},
      {"the Japanese index given as the English",
       [](std::string* e, std::string* j) { *e = *j; },
       "e.dic: not an English index"},
      {"a file written only up to its placeholder",
       [](std::string* e, std::string*) {
         // Zeroes the table and leaves the lists and the length as they were. An English build
         // stopped by a full disk leaves such a table, as the faults test expects.
         e->replace(0, 40000, std::string(40000, '\0'));
       },
       "written only up to its placeholder"},
      {"the notice cut off",
       [](std::string*, std::string* j) { j->resize(j->size() - 1); },
       "does not end with its 62-byte notice"},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case, so that one kind of damage does not carry over to the next.
    std::string e2 = e, j2 = j;
    c.damage(&e2, &j2);
    auto r = Check(e2, j2);
    EXPECT_EQ(r.status, 1) << c.name;
    // Looks for the expected report anywhere in the output, since one damaged byte can lead to
    // several reports.
    EXPECT_NE(r.out.find(c.report), std::string::npos) << c.name << ":\n"
                                                       << r.out;
  }
  // The undamaged pair passes under the same names, so the failures above come from the damage and
  // not from the way Check is set up.
  EXPECT_EQ(Check(e, j).status, 0);
}

TEST_F(LookixCheckTest, FilesCutShort) {
  Build(Sample());
  const std::string e = ReadFile(Path("GLOSIX.DIC"));
  const std::string j = ReadFile(Path("KANTIX.DIC"));
  // The shortest cuts fall inside or at the end of the first two table entries.
  std::vector<std::size_t> lengths = {0, 1, 2, 3, 4, 5, 7, 8};
  // 1013 is a multiple of neither 3 nor 4, so the cuts fall at varying places within offsets and
  // table entries.
  for (std::size_t n = 9; n < e.size(); n += 1013) lengths.push_back(n);
  // Cuts at and around the ends of the two tables, 26000 and 40000, where a file changes from too
  // short for its table to a table with no lists.
  for (std::size_t n : {25999u, 26000u, 26003u, 39996u, 39999u, 40000u})
    lengths.push_back(n);
  for (std::size_t n : lengths) {
    // At or beyond the end substr would return the whole file, which is good and would rightly
    // pass. The Japanese index has its own test below, as the two differ in length.
    if (n < e.size()) {
      auto r = Check(e.substr(0, n), j);
      EXPECT_EQ(r.status, 1) << "English cut at " << n;
      // The first report must name the file that was cut, not the good one beside it.
      EXPECT_EQ(r.out.rfind("e.dic: ", 0), 0u) << n << r.out;
    }
    if (n < j.size()) {
      auto r = Check(e, j.substr(0, n));
      EXPECT_EQ(r.status, 1) << "Japanese cut at " << n;
      EXPECT_EQ(r.out.rfind("j.dic: ", 0), 0u) << n << r.out;
    }
  }
}

TEST_F(LookixCheckTest, DictionaryChangedAfterTheBuild) {
  std::string dict = Sample();
  Build(dict);
  // One gloss changed: the same length, another word.
  std::size_t at = dict.find("/(n) water/");
  ASSERT_NE(at, std::string::npos);
  // Both glosses are 11 bytes long, so the lines keep their offsets and the index is still sound
  // in itself. Only reading the words of the line shows that bucket 818 no longer fits it.
  dict.replace(at, 11, "/(n) fluid/");
  WriteFile(Path("EDICT"), dict);
  auto r = Lookix({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("GLOSIX.DIC: bucket 818: lists the line at"),
            std::string::npos)
      << r.out;
  // One line removed: the offsets move.
  dict = Sample();
  // The length to erase runs from the start of the 水 line through its line feed: the position of
  // the line feed, plus 1, less the start. Leaving the line feed would leave an empty line behind.
  dict.erase(dict.find("\xbf\xe5 ["), dict.find('\n', dict.find("\xbf\xe5 [")) +
                                          1 - dict.find("\xbf\xe5 ["));
  WriteFile(Path("EDICT"), dict);
  r = Lookix({"check"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("KANTIX.DIC: "), std::string::npos) << r.out;
  // A check that cannot be made for want of the dictionary gives 2, so that a script can tell it
  // from damage found, which gives 1.
  EXPECT_EQ(Lookix({"check", "-d", "nothere"}).status, 2);
}

}  // namespace

namespace {

TEST_F(LookixTest, OutputLostIsAnError) {
  Build(Sample());
  const std::vector<std::string> modes[] = {
      {"check"}, {"--count", "water"}, {"--offsets", "water"},
      {"water"}, {"--raw", "ねこ"},    {"--help"}};
  for (const auto& args : modes) {
    // The shell gets the program as $0 and its arguments as $1 and up, each in double quotes, so
    // they need no quoting of their own. exec puts the program in the shell's place, and the
    // status is then the program's.
    std::string command = "exec \"$0\"";
    for (std::size_t i = 0; i < args.size(); ++i)
      command += " \"$" + std::to_string(i + 1) + "\"";
    // On Linux a write to /dev/full fails with "No space left on device", so this stands for a
    // full disk without needing one.
    std::vector<std::string> sh_args = {"-c", command + " >/dev/full", kLookix};
    sh_args.insert(sh_args.end(), args.begin(), args.end());
    auto r = RunProgram("/bin/sh", sh_args, dir_);
    EXPECT_EQ(r.status, 2) << args[0];
    EXPECT_EQ(r.err,
              "LOOKIX: can't write to standard output: No space left on "
              "device\n")
        << args[0];
  }
}

TEST_F(LookixTest, NothingIsLoadedToConvert) {
  Build(Sample());
  // With no converter modules to be found, the characters still come out.
  auto r = RunProgram(
      "/usr/bin/env",
      {"GCONV_PATH=/nonexistent", "LANG=C", kLookix, "water", "ネコ"}, dir_);
  EXPECT_EQ(r.status, 0) << r.err;
  // The conversion must not depend on iconv modules or on the locale: GCONV_PATH points nowhere
  // and LANG is C, yet the UTF-8 output is the usual one.
  EXPECT_EQ(r.out,
            "==> water <==\n水 [みず] /(n) water/\n==> ネコ <==\n"
            "猫 [ねこ] /(n) cat/\nねこ /(n) cat (kana spelling)/\nネコ /(n) "
            "cat (katakana spelling)/\n");
}

TEST_F(LookixTest, RomajiIsLookedUpAsKana) {
  Build(Sample());
  // Romaji is read whatever its case: NIHON must give the lines of にほん.
  auto r = Lookix({"--offsets", "-r", "neko", "NIHON", "nihongo"});
  auto kana = Lookix({"--offsets", "ねこ", "にほん", "にほんご"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The same offsets, under the query as typed.
  std::istringstream got(r.out), want(kana.out);
  // The two outputs name their queries differently, neko and ねこ, so each pair of lines is compared
  // from the colon on.
  for (std::string g, w; std::getline(got, g) && std::getline(want, w);)
    EXPECT_EQ(g.substr(g.find(':')), w.substr(w.find(':'))) << g;
  // With -r the query is taken as romaji alone. "water" is in the English index, but it does not
  // read as kana, so it is reported and not looked up as a word.
  r = Lookix({"-r", "water"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "LOOKIX: \"water\" is not indexed: it does not read as romaji\n");
}

}  // namespace
}  // namespace testing_util

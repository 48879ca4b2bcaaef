// The DICT protocol as RFC 2229 states it: a table of exchanges, each a
// command line and the whole reply, against a small dictionary and a
// KANJIDIC of one kanji.
#include "serve/dict/dict.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/build_indexes.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"
#include "text/encoding.h"

namespace serve {
namespace {

// Sets up a small EUC-JP dictionary with its two indexes and a one-kanji KANJIDIC, then gives
// command lines to DictService and compares the replies, mostly byte for byte. The fixture writes
// the files before the caches open them, and opens the caches before the service is built on them.
// What one command changes for later ones is carried by the DictConnection that a test passes to
// Answer. Shares and AppendDictText are tested apart at the end, as plain functions that need no
// files. The expected replies follow from these lines, so adding or changing one can alter counts,
// matches and their order.
const char* const kLines[] = {
    "　？？？ /EDICT test dictionary/",
    "水 [みず] /(n) water/(P)/",
    "湯 [ゆ] /(n) hot water/",
    "食べる [たべる] /(v1,vt) (1) to eat/(v1,vt) (2) to live on/(P)/",
    "猫 [ねこ] /(n) cat/(P)/",
    "日本 [にほん] /(n) Japan/(P)/",
    "日本語 [にほんご] /(n) Japanese (language)/(P)/",
    "時計 [とけい] /(n) watch/clock/(P)/",
    "滝 [たき] /(n) waterfall/(P)/",
    "コンピュータ /(n) computer/(P)/",
    "他 [た] /(n) other/",
};

// Each test gets a fixture of its own, so files, caches and service are built anew and nothing
// passes from one test to another.
class DictTest : public InScratchDirTest {
 protected:
  // The order of the steps matters: the base's SetUp comes first because the files below have
  // relative names, then the dictionary, the indexes made from it, the caches over those files,
  // and last the service over the caches.
  void SetUp() override {
    InScratchDirTest::SetUp();
    std::vector<std::string> lines;
    std::string bad;
    for (const char* line : kLines) {
      std::string euc;
      // The literals are UTF-8 while the dictionary on disk is EUC-JP. A line that can't be
      // converted ends SetUp here, and gtest then skips the test's body, so no reply is compared
      // against half a dictionary.
      ASSERT_TRUE(lookix::Utf8ToEucJp(line, &euc, &bad)) << line;
      lines.push_back(euc + "\n");
    }
    // The header stays first and the rest go into the order of their EUC-JP bytes, which
    // std::string compares as unsigned. The replies depend on this order: 時計 (BB FE) comes before
    // 水 (BF E5), so "MATCH words prefix wat" lists "watch" before "water", which is just as long.
    // 日本 comes before 日本語 because the blank after it is less than any byte of a kanji.
    std::sort(lines.begin() + 1, lines.end());
    std::string dict;
    for (const std::string& l : lines) dict += l;
    testing_util::WriteFile("EDICT", dict);
    // The indexes are made from EDICT as it now stands on disk, so this has to follow the write,
    // and a later change to the file would need them built again.
    testing_util::BuildIndexes("EDICT", "GLOSIX.DIC", "KANTIX.DIC", console());
    // The first line is the file's header: SHOW INFO kanji gives it back without its "# " and cut
    // at the slashes into lines of their own. The second is the only entry, hence "Kanji: 1".
    std::string kanji;
    ASSERT_TRUE(lookix::Utf8ToEucJp(
        "# KANJIDIC test file/Copyright: nobody/2026-12-01\n"
        "猫 4753 U732b B94 G8 S11 F1702 J2 ビョウ ねこ {cat}\n",
        &kanji, &bad));
    testing_util::WriteFile("KANJIDIC", kanji);
    // A temporary file that vanishes when it is closed. The cache and the service both take it as
    // their log, so it is opened before either is made.
    log_ = std::tmpfile();
    files_ = std::make_unique<FileSetCache>(
        lookix::LoneDictionary({"EDICT", "GLOSIX.DIC", "KANTIX.DIC"}), log_);
    // The service is only built over a set that has opened. A failure here stops the test instead
    // of showing up as a table full of wrong replies.
    ASSERT_TRUE(files_->Open().ok());
    kanjidic_ = std::make_unique<KanjidicCache>("KANJIDIC");
    // "here" is the server's name, which the banner test looks for after the 220 and again at the
    // end of the message id.
    dict_ = std::make_unique<DictService>(*files_, *kanjidic_, "here", log_);
  }
  void TearDown() override {
    // The service was given the log and both caches, so it is destroyed before the log is closed
    // and the base cleans up.
    dict_.reset();
    std::fclose(log_);
    InScratchDirTest::TearDown();
  }

  std::FILE* log_ = nullptr;
  std::unique_ptr<FileSetCache> files_;
  std::unique_ptr<KanjidicCache> kanjidic_;
  // Declared last, so that it is also destroyed first should TearDown not have reset it: members
  // go in the reverse of their order, and this one is built from references to the two caches
  // above.
  std::unique_ptr<DictService> dict_;
};

TEST_F(DictTest, TheExchangesOfTheProtocol) {
  struct Case {
    std::string command;
    std::string reply;
    // False unless a row says otherwise. QUIT is the one row that sets it, so the table also
    // checks that no error reply closes the connection.
    bool close = false;
  };
  // Ends the replies that succeed. Error replies stand alone, without it.
  const std::string kOk = "250 ok\r\n";
  const std::string kWords = "words \"Japanese-English words (EDICT)\"";
  const std::string kKanji = "kanji \"Kanji (KANJIDIC)\"";
  const std::string kNoDb =
      "550 invalid database, use \"SHOW DB\" for list of databases\r\n";
  // A definition whole: the 151 line, the text, and the lone dot that ends it. With the dot
  // included, definitions can be strung together after a 150 line and closed with kOk. "common"
  // comes from the (P) of the dictionary's line and "[noun]" from its (n).
  const std::string kWater =
      "151 \"水\" words \"Japanese-English words (EDICT)\"\r\n"
      "水 [みず]  common\r\n  [noun] water\r\n.\r\n";
  // No "common" here, since the line of 湯 has no (P).
  const std::string kHotWater =
      "151 \"湯\" words \"Japanese-English words (EDICT)\"\r\n"
      "湯 [ゆ]\r\n  [noun] hot water\r\n.\r\n";
  const std::string kCat =
      "151 \"猫\" words \"Japanese-English words (EDICT)\"\r\n"
      "猫 [ねこ]  common\r\n  [noun] cat\r\n.\r\n";
  // Made from the fields of the KANJIDIC line: S11 gives the strokes, B94 the radical, G8 the
  // grade, J2 the JLPT level and F1702 the frequency, then the readings and the meaning in braces.
  // The fields 4753 and U732b show nowhere in the text.
  const std::string kCatKanji =
      "151 \"猫\" kanji \"Kanji (KANJIDIC)\"\r\n"
      "猫  11 strokes\r\n    radical: ⽝ (94)\r\n"
      "    grade: jōyō, taught in secondary school\r\n"
      "    JLPT: old level 2 of 4\r\n"
      "    frequency: the 1702nd most used in newspapers\r\n"
      "    on: ビョウ\r\n    kun: ねこ\r\n    meanings: cat\r\n.\r\n";
  // Commands pass through two layers of escapes, C++'s and then the protocol's: "(a)\\\\1" here is
  // (a)\\1 as sent, and unquoting leaves (a)\1, a back-reference. In "wa\x01ter" and "w\xffter"
  // the hex escape ends only because t is no hex digit; a letter from a to f there would become
  // part of it. The limits are tested just past their edge: 257 letters against 256 bytes, and
  // {1,10} within {1,11}, which multiply to 110 against 100. "Lines: 11" counts the header with
  // the ten entries.
  const Case cases[] = {
      {"CLIENT dict 1.13", kOk},
      {"SHOW DB", "110 2 databases present\r\n" + kWords + "\r\n" + kKanji +
                      "\r\n.\r\n" + kOk},
      {"show databases", "110 2 databases present\r\n" + kWords + "\r\n" +
                             kKanji + "\r\n.\r\n" + kOk},
      {"SHOW STRAT",
       "111 9 strategies available\r\n"
       // "." doubled, as every line that begins with one.
       ".. \"the best for a word typed by hand: the word itself, else the "
       "words that one or two letters (or kana) mend\"\r\n"
       "exact \"the word itself: a headword or reading, or an English "
       "word\"\r\n"
       "prefix \"a headword, reading or English word that begins with it\"\r\n"
       "substring \"a headword, reading or English word that holds it\"\r\n"
       "suffix \"a headword, reading or English word that ends with it\"\r\n"
       "word \"a gloss that holds it as a whole English word\"\r\n"
       "soundex \"an English word that sounds like it (the same Soundex "
       "code)\"\r\n"
       "re \"a POSIX extended regular expression, any case, on headwords, "
       "readings and glosses\"\r\n"
       "lev \"the word itself, and the words one letter (or kana) away: one "
       "put in, taken out, changed, or two swapped\"\r\n.\r\n" +
           kOk},
      // Definitions in the ranked order of the API, the word meant first.
      // The word itself: a whole gloss, a headword or a reading, kana of
      // either kind, romaji's kana; not the lines that merely hold it.
      {"DEFINE words water", "150 1 definitions retrieved\r\n" + kWater + kOk},
      {"DEFINE * water", "150 1 definitions retrieved\r\n" + kWater + kOk},
      {"DEFINE words みず", "150 1 definitions retrieved\r\n" + kWater + kOk},
      {"DEFINE words ミズ", "150 1 definitions retrieved\r\n" + kWater + kOk},
      {"DEFINE words 日本",
       "150 1 definitions retrieved\r\n"
       "151 \"日本\" words \"Japanese-English words (EDICT)\"\r\n"
       "日本 [にほん]  common\r\n  [noun] Japan\r\n.\r\n" +
           kOk},
      {"DEFINE words neko",
       "150 1 definitions retrieved\r\n"
       "151 \"猫\" words \"Japanese-English words (EDICT)\"\r\n"
       "neko: romaji for ねこ\r\n"
       "猫 [ねこ]  common\r\n  [noun] cat\r\n.\r\n" +
           kOk},
      // Nothing is the word itself: the ranked search, and the 150 says so.
      {"DEFINE words 日",
       "150 2 definitions retrieved, none of them the word itself: the "
       "nearest\r\n"
       "151 \"日本\" words \"Japanese-English words (EDICT)\"\r\n"
       "日本 [にほん]  common\r\n  [noun] Japan\r\n.\r\n"
       "151 \"日本語\" words \"Japanese-English words (EDICT)\"\r\n"
       "日本語 [にほんご]  common\r\n  [noun] Japanese (language)\r\n.\r\n" +
           kOk},
      {"define ! \"hot water\"",
       "150 1 definitions retrieved\r\n" + kHotWater + kOk},
      {"DEFINE words 'hot water'",
       "150 1 definitions retrieved\r\n" + kHotWater + kOk},
      {"DEFINE words \"\\h\\o\\t water\"",
       "150 1 definitions retrieved\r\n" + kHotWater + kOk},
      // The quoting of the clients: pieces of one parameter side by side.
      {"DEFINE words \"hot \"water\"\"",
       "150 1 definitions retrieved\r\n" + kHotWater + kOk},
      {"DEFINE ! 'hot'\\ 'water'",
       "150 1 definitions retrieved\r\n" + kHotWater + kOk},
      {"DEFINE words 食べました",
       "150 1 definitions retrieved\r\n"
       "151 \"食べる\" words \"Japanese-English words (EDICT)\"\r\n"
       "食べました: polite, past of 食べる\r\n"
       "食べる [たべる]  common\r\n"
       "  1. [Ichidan verb, transitive] to eat\r\n"
       "  2. to live on\r\n.\r\n" +
           kOk},
      {"DEFINE kanji 猫", "150 1 definitions retrieved\r\n" + kCatKanji + kOk},
      // All the databases, or the first that has the word.
      {"DEFINE * 猫",
       "150 2 definitions retrieved\r\n" + kCat + kCatKanji + kOk},
      {"DEFINE ! 猫", "150 1 definitions retrieved\r\n" + kCat + kOk},
      {"DEFINE words zebra", "552 no match\r\n"},
      {"DEFINE nowhere water", kNoDb},
      // Matches: keys DEFINE takes as the word itself, each once: Japanese
      // lines by their headwords (matched by headword or reading, kana of
      // either kind), English words, glosses for "word".
      {"MATCH words exact water",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH words exact みず",
       "152 1 matches found\r\nwords \"水\"\r\n.\r\n" + kOk},
      {"MATCH words exact ミズ",
       "152 1 matches found\r\nwords \"水\"\r\n.\r\n" + kOk},
      {"MATCH words . 日本",
       "152 1 matches found\r\nwords \"日本\"\r\n.\r\n" + kOk},
      // Spelling: "." mends a word no key is, within two edits of a long
      // word, one of a short one; lev gives the word and those one edit
      // away.
      {"MATCH words . watr",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH * . wotch",
       "152 1 matches found\r\nwords \"watch\"\r\n.\r\n" + kOk},
      {"MATCH words . \"hot watr\"",
       "152 1 matches found\r\nwords \"hot water\"\r\n.\r\n" + kOk},
      {"MATCH words . ねご",
       "152 1 matches found\r\nwords \"猫\"\r\n.\r\n" + kOk},
      {"MATCH words . wxyz", "552 no match\r\n"},
      {"MATCH words lev watr",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH words lev water",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH words lev wter",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH words prefix 日本",
       "152 2 matches found\r\nwords \"日本\"\r\nwords \"日本語\"\r\n.\r\n" +
           kOk},
      {"MATCH words prefix にほ",
       "152 2 matches found\r\nwords \"日本\"\r\nwords \"日本語\"\r\n.\r\n" +
           kOk},
      // English prefixes begin a gloss of one word, "hot water" none: the
      // shorter first, then the dictionary's order.
      {"MATCH words prefix wat",
       "152 3 matches found\r\nwords \"watch\"\r\nwords \"water\"\r\n"
       "words \"waterfall\"\r\n.\r\n" +
           kOk},
      {"MATCH words prefix WAT",
       "152 3 matches found\r\nwords \"watch\"\r\nwords \"water\"\r\n"
       "words \"waterfall\"\r\n.\r\n" +
           kOk},
      {"MATCH words prefix hot", "552 no match\r\n"},
      // A Japanese prefix begins the headword or reading: ュータ, small ュ
      // and all, begins none (not 他 [た]).
      {"MATCH words prefix ュータ", "552 no match\r\n"},
      {"MATCH words substring ピュータ",
       "152 1 matches found\r\nwords \"コンピュータ\"\r\n.\r\n" + kOk},
      {"MATCH words substring 本",
       "152 2 matches found\r\nwords \"日本\"\r\nwords \"日本語\"\r\n.\r\n" +
           kOk},
      {"MATCH words substring ほん",
       "152 2 matches found\r\nwords \"日本\"\r\nwords \"日本語\"\r\n.\r\n" +
           kOk},
      {"MATCH words suffix 本",
       "152 1 matches found\r\nwords \"日本\"\r\n.\r\n" + kOk},
      {"MATCH words suffix ater",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH * word water",
       "152 2 matches found\r\nwords \"water\"\r\nwords \"hot water\"\r\n"
       ".\r\n" +
           kOk},
      {"MATCH words word \"hot water\"",
       "152 1 matches found\r\nwords \"hot water\"\r\n.\r\n" + kOk},
      {"MATCH words word wat", "552 no match\r\n"},
      {"MATCH words soundex watr",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH words soundex 猫", "552 no match\r\n"},
      {"MATCH words re ^wat.r$",
       "152 1 matches found\r\nwords \"water\"\r\n.\r\n" + kOk},
      {"MATCH words re ^(ね|た)",
       "152 4 matches found\r\nwords \"滝\"\r\nwords \"猫\"\r\n"
       "words \"食べる\"\r\nwords \"他\"\r\n.\r\n" +
           kOk},
      {"MATCH words re \"(ab\"",
       "501 syntax error, illegal parameters: no regular expression: "
       "Unmatched ( or \\(\r\n"},
      {"MATCH words re (a)\\\\1",
       "501 syntax error, illegal parameters: a back-reference, which can "
       "take too long to try\r\n"},
      {"MATCH words re ((a{1,10}){1,11})",
       "501 syntax error, illegal parameters: repetition counts of more than "
       "100 in all, which take too long to try\r\n"},
      {"MATCH words re " + std::string(257, 'a'),
       "501 syntax error, illegal parameters: the expression is longer than "
       "256 bytes\r\n"},
      {"MATCH ! substring 猫",
       "152 1 matches found\r\nwords \"猫\"\r\n.\r\n" + kOk},
      {"MATCH * exact 猫",
       "152 2 matches found\r\nwords \"猫\"\r\nkanji \"猫\"\r\n.\r\n" + kOk},
      {"MATCH kanji exact 猫",
       "152 1 matches found\r\nkanji \"猫\"\r\n.\r\n" + kOk},
      {"MATCH words nosuch water",
       "551 invalid strategy, use \"SHOW STRAT\" for a list of "
       "strategies\r\n"},
      {"MATCH nowhere exact water", kNoDb},
      {"MATCH words exact zebra", "552 no match\r\n"},
      {"SHOW INFO words",
       "112 database information follows\r\n"
       "Japanese-English words (EDICT)\r\nEDICT test dictionary\r\n"
       "Lines: 11\r\n.\r\n" +
           kOk},
      {"SHOW INFO kanji",
       "112 database information follows\r\nKanji (KANJIDIC)\r\n"
       "KANJIDIC test file\r\nCopyright: nobody\r\n2026-12-01\r\n"
       "Kanji: 1\r\n.\r\n" +
           kOk},
      {"SHOW INFO nowhere", kNoDb},
      // What it cannot do, and commands it does not know.
      {"AUTH me secret",
       "502 command not implemented: this server needs no login\r\n"},
      {"OPTION NOSUCH", "503 command parameter not implemented\r\n"},
      {"DEFINE words",
       "501 syntax error, illegal parameters, use DEFINE database word\r\n"},
      {"define a b c",
       "501 syntax error, illegal parameters, use DEFINE database word\r\n"},
      {"MATCH words exact",
       "501 syntax error, illegal parameters, use MATCH database strategy "
       "word\r\n"},
      {"SHOW", "501 syntax error, illegal parameters\r\n"},
      {"SHOW NOTHING", "501 syntax error, illegal parameters\r\n"},
      {"SHOW INFO",
       "501 syntax error, illegal parameters, use SHOW INFO database\r\n"},
      {"SHOW DB words",
       "501 syntax error, illegal parameters, use SHOW DB\r\n"},
      {"STATUS now", "501 syntax error, illegal parameters, use STATUS\r\n"},
      {"OPTION MIME now", "503 command parameter not implemented\r\n"},
      {"SASLAUTH PLAIN",
       "502 command not implemented: this server needs no "
       "login\r\n"},
      {"DEFINE words wa\\",
       "501 syntax error, illegal parameters: a backslash ends the "
       "line\r\n"},
      {"DEFINE words wa\x01ter",
       "501 syntax error, illegal parameters: a control character\r\n"},
      {"DEFINE words \"water",
       "501 syntax error, illegal parameters: a quote is left open\r\n"},
      {"DEFINE words w\xffter",
       "501 syntax error, illegal parameters: the command is not UTF-8\r\n"},
      {"LOOKUP water", "500 syntax error, command not recognized\r\n"},
      {"", "500 syntax error, command not recognized\r\n"},
      {"QUIT", "221 bye\r\n", true},
  };
  // One connection serves all the rows, in order, so a row that changed its state would change the
  // replies after it. Both OPTION rows are refused with 503, which leaves MIME headers off for the
  // whole table; a plain OPTION MIME belongs in the test below.
  DictConnection connection;
  for (const Case& c : cases) {
    // Commands are given without their line end, while the replies carry theirs.
    const DictReply r = dict_->Answer(c.command, &connection);
    EXPECT_EQ(r.text, c.reply) << c.command;
    EXPECT_EQ(r.close, c.close) << c.command;
    // atoi stops at the first character that is no digit, so this is the code that opens the
    // reply. For a DEFINE that finds something the status is therefore 150, not the 250 of its
    // last line.
    EXPECT_EQ(r.status, std::atoi(c.reply.c_str())) << c.command;
  }
}

TEST_F(DictTest, GreetingHelpStatusAndMime) {
  const std::string banner = dict_->Banner();
  // The banner is checked in pieces because its middle is not fixed: the text after LOOKIX is left
  // open, and the message id differs from one call to the next.
  EXPECT_TRUE(banner.starts_with("220 here LOOKIX ")) << banner;
  EXPECT_NE(banner.find(" <mime> <"), std::string::npos) << banner;
  EXPECT_TRUE(banner.ends_with("@here>\r\n")) << banner;
  EXPECT_NE(dict_->Banner(), banner);  // a msg-id of its own
  // Shared by the commands below, whose order counts: the OPTION MIME further down changes what
  // the DEFINE after it gives.
  DictConnection connection;
  // HELP: each command's form, what it does in a column of its own.
  EXPECT_EQ(dict_->Answer("HELP", &connection).text,
            "113 help text follows\r\n"
            "DEFINE database word          look a word up\r\n"
            "MATCH database strategy word  list the words that match\r\n"
            "SHOW DB                       the databases\r\n"
            "SHOW STRAT                    the strategies\r\n"
            "SHOW INFO database            what a database is\r\n"
            "SHOW SERVER                   what this server is\r\n"
            "CLIENT info                   say who you are\r\n"
            "OPTION MIME                   headers before each definition\r\n"
            "STATUS                        how the server is\r\n"
            "HELP                          this text\r\n"
            "QUIT                          close the connection\r\n"
            "Databases: * for all, ! for the first with a match. Strategy . "
            "is the best for a word typed by hand.\r\n"
            ".\r\n250 ok\r\n");
  EXPECT_TRUE(dict_->Answer("STATUS", &connection).text.starts_with("210 "));
  const std::string server = dict_->Answer("SHOW SERVER", &connection).text;
  EXPECT_TRUE(server.starts_with("114 server information follows\r\n"));
  // The choice is kept in the connection, so the DEFINE that follows must be given the same one to
  // get headers.
  EXPECT_EQ(dict_->Answer("OPTION MIME", &connection).text,
            "250 ok - using MIME headers\r\n");
  // The headers stand after the 151 line and end with an empty line, before the definition's text.
  // The rest is what the table expects for 猫 without them.
  EXPECT_EQ(dict_->Answer("DEFINE words 猫", &connection).text,
            "150 1 definitions retrieved\r\n"
            "151 \"猫\" words \"Japanese-English words (EDICT)\"\r\n"
            "Content-type: text/plain; charset=utf-8\r\n"
            "Content-transfer-encoding: 8bit\r\n\r\n"
            "猫 [ねこ]  common\r\n  [noun] cat\r\n.\r\n250 ok\r\n");
  // A static reply that needs no service or connection. It has the 500 of an unknown command but
  // closes the connection, which the unknown commands in the table don't.
  EXPECT_TRUE(DictService::TooLong().close);
  EXPECT_TRUE(DictService::TooLong().text.starts_with("500 "));
}

// At most 100 definitions in all: an equal share of them each, what a
// database needs less of going to the others.
TEST(DictSharesTest, EachAShareOfTheMost) {
  struct Case {
    // One number for each database, in the same order in both: the definitions it has, and those
    // it may give.
    std::vector<std::size_t> wanted, given;
  };
  // What a small database leaves is shared out again until nobody needs less than its share. For
  // {100, 2, 30, 100} the first share is 25, so 2 is met in full; the 98 left make 32 for each of
  // three, so 30 is met too; the 68 left give the other two 34 each. Without the second round, 30
  // would be cut to 25. A remainder goes to the last, as in 33, 33, 34, so the sum is still 100.
  const Case cases[] = {
      {{}, {}},
      {{10, 10}, {10, 10}},
      {{3, 250}, {3, 97}},
      {{0, 250}, {0, 100}},
      {{60, 60}, {50, 50}},
      {{100, 100, 100}, {33, 33, 34}},
      {{100, 2, 100}, {49, 2, 49}},
      {{100, 2, 30, 100}, {34, 2, 30, 34}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Shares(c.wanted, 100), c.given)
        << ::testing::PrintToString(c.wanted);
}

TEST(DictTextTest, LinesAndDots) {
  std::string out;
  // One text with each case in it: a lone dot, which would end the reply early unless doubled; a
  // line that merely begins with dots, which gets one more; a line that already ends in CR LF,
  // whose CR is not doubled; an empty line, which is kept; and a last line without an end, which
  // is given one before the closing dot.
  AppendDictText("a\n.\n..b\nc\r\n\nlast", &out);
  EXPECT_EQ(out, "a\r\n..\r\n...b\r\nc\r\n\r\nlast\r\n.\r\n");
  // The function appends, so the text of the first call has to go before the second is checked.
  out.clear();
  // An empty text has no lines, not one empty line: only the closing dot is written.
  AppendDictText("", &out);
  EXPECT_EQ(out, ".\r\n");
}

}  // namespace
}  // namespace serve

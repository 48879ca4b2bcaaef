// A set of dictionaries: cut into parts MOJIKA can read, built whole, and
// searched together by LOOKIX and its server.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/http_client.h"
#include "tests/e2e/test_server.h"
#include "tests/e2e/test_util.h"

namespace testing_util {
namespace {

using nlohmann::json;

const std::string kBuildSet = BUILD_SET_BIN;
constexpr std::size_t kLimit = 16777215;

// The lines of `text`, each with its line feed.
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t lf = text.find('\n', at);
    if (lf == std::string::npos) lf = text.size() - 1;
    lines.push_back(text.substr(at, lf + 1 - at));
    at = lf + 1;
  }
  return lines;
}

class SetTest : public ProgramTest {
 protected:
  // A part of the set in dir_/folder: its EDICT of `lines` (UTF-8) after
  // `head`, and both its indexes.
  void Part(const std::string& folder, const std::string& head,
            const std::vector<std::string>& lines) {
    std::filesystem::create_directories(Path(folder));
    WriteFile(Path(folder + "/EDICT"), Euc(head) + "\n" + Dictionary(lines));
    ASSERT_EQ(RunProgram(kGlosix, {}, Path(folder)).status, 0);
    ASSERT_EQ(RunProgram(kKantix, {}, Path(folder)).status, 0);
  }
  // A set of words in two parts and names in one, in dir_.
  void SmallSet() {
    const std::string header = "　？？？ /EDICT, a dictionary/header/";
    Part("words/1", header,
         {"水 [みず] /(n) water/(P)/", "猫 [ねこ] /(n) cat/(P)/",
          "東京 [とうきょう] /(n) Tokyo/(P)/"});
    Part("words/2", header,
         {"水鉄砲 [みずでっぽう] /(n) water pistol/",
          "湯 [ゆ] /(n) hot water/"});
    Part("names/1", "　？？？ /ENAMDICT/header/",
         {"田中 [たなか] /(s) Tanaka/", "水野 [みずの] /(s) Mizuno/",
          "東京駅 [とうきょうえき] /(st) Tokyo Station/", "ミズ /(f) Mizu/"});
    WriteFile(Path("SET"),
              "# a small set\n"
              "names names.edict names/1\n"
              "words words.edict words/1 words/2\n");
  }
  RunResult Lookix(const std::vector<std::string>& args) {
    std::vector<std::string> all = {"--set", dir_};
    all.insert(all.end(), args.begin(), args.end());
    return RunProgram(kLookix, all, dir_);
  }
};

// A look-up whose lines lie in several parts and dictionaries finds them
// all, each once: the first line of the later parts is no line of theirs.
TEST_F(SetTest, LinesInSeveralParts) {
  SmallSet();
  RunResult r = Lookix({"--raw", "--no-deinflect", "water"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::string> got = LinesOf(r.out);
  std::sort(got.begin(), got.end());
  std::vector<std::string> want = {
      Euc("水 [みず] /(n) water/(P)/\n"),
      Euc("水鉄砲 [みずでっぽう] /(n) water pistol/\n"),
      Euc("湯 [ゆ] /(n) hot water/\n")};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(got, want);
  // Only the lines on standard output; the dictionary's name apart.
  r = Lookix({"--raw", "--no-deinflect", "header"});
  EXPECT_EQ(LinesOf(r.out).size(), 2u) << r.out;  // once a dictionary
  EXPECT_NE(r.err.find("==> names <=="), std::string::npos) << r.err;
  // Offsets name their parts.
  r = Lookix({"--offsets", "--no-deinflect", "water"});
  EXPECT_EQ(r.out.rfind("water: words/1:", 0), 0u) << r.out;
  EXPECT_NE(r.out.find(" words/2:"), std::string::npos) << r.out;
  r = Lookix({"--count", "--no-deinflect", "water", "ねこ"});
  EXPECT_EQ(r.out, "water: 3\nねこ: 1\n");
}

// Words before names, unless only the names hold the query itself; -D
// chooses.
TEST_F(SetTest, DictionariesRankedAndChosen) {
  SmallSet();
  // 水 and 水鉄砲 in words, 水野 in names: words first.
  RunResult r = Lookix({"--ranked", "--no-deinflect", "水"});
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(r.out.find("水 [みず]"), r.out.find("==> names <=="));
  EXPECT_LT(r.out.find("==> names <=="), r.out.find("水野"));
  // Tanaka: a name alone holds it.
  r = Lookix({"--ranked", "--no-deinflect", "Tanaka"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("田中 [たなか] /(s) Tanaka/"), std::string::npos);
  // 東京駅 is a name; 東京 a word: the name that is the query first.
  r = Lookix({"--ranked", "--no-deinflect", "--count", "-D", "names", "東京"});
  EXPECT_EQ(r.out, "東京: 1\n");
  r = Lookix({"-D", "words,nothing", "water"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err,
            "LOOKIX: \"nothing\" is no kind of dictionary: words, names or "
            "computing\n");
  r = Lookix({"-D", "computing", "water"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("there is no dictionary of computing in "),
            std::string::npos)
      << r.err;
}

// A sentence's names come from the names where the words lack them.
TEST_F(SetTest, NamesInASentence) {
  SmallSet();
  const RunResult r = Lookix({"--split", "田中は東京駅に"});
  EXPECT_NE(r.err.find("田中 | は | 東京駅 | に"), std::string::npos) << r.err;
}

// A part that cannot be read: the rest answer, and the part is named.
TEST_F(SetTest, APartMissing) {
  SmallSet();
  ASSERT_EQ(::unlink(Path("words/2/KANTIX.DIC").c_str()), 0);
  ASSERT_EQ(::unlink(Path("words/2/GLOSIX.DIC").c_str()), 0);
  RunResult r = Lookix({"--no-deinflect", "water"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("水 [みず]"), std::string::npos);
  EXPECT_EQ(r.out.find("水鉄砲"), std::string::npos);
  EXPECT_NE(r.err.find("the part words/2 of the set is missing"),
            std::string::npos)
      << r.err;
  TestServer server(dir_, {"--port", "0", "--set", dir_});
  ASSERT_GT(server.port(), 0) << server.first_line();
  HttpClient client = server.Client();
  const auto res = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(res);
  ASSERT_EQ(res->status, 200);
  const json j = json::parse(res->body);
  ASSERT_EQ(j["missing"].size(), 1u) << res->body;
  EXPECT_EQ(j["missing"][0]["part"], "words/2");
  // The client hears the part and what to do, not where its files lie.
  EXPECT_EQ(j["missing"][0]["why"],
            "the part words/2 of the set is missing or cannot be read: "
            "build the set again");
  EXPECT_EQ(res->body.find(dir_), std::string::npos) << res->body;
  EXPECT_EQ(j["searches"][0]["total"], 1);
  EXPECT_EQ(j["searches"][0]["results"][0]["dictionary"], "words");
  EXPECT_EQ(j["searches"][0]["results"][0]["part"], "words/1");
  // /healthz names the part, not where its files lie; the server's log
  // says that, once.
  for (int i = 0; i < 2; ++i) {
    const auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 503);
    EXPECT_NE(health->body.find("the part words/2 of the set"),
              std::string::npos)
        << health->body;
    EXPECT_EQ(health->body.find(dir_), std::string::npos) << health->body;
  }
  // Built again, the part is back.
  ASSERT_EQ(RunProgram(kGlosix, {}, Path("words/2")).status, 0);
  ASSERT_EQ(RunProgram(kKantix, {}, Path("words/2")).status, 0);
  const auto back = client.Get("/api/lookup?q=water");
  ASSERT_TRUE(back);
  const json k = json::parse(back->body);
  EXPECT_FALSE(k.contains("missing")) << back->body;
  EXPECT_EQ(k["searches"][0]["total"], 3);
  EXPECT_EQ(client.Get("/healthz")->status, 200);
  EXPECT_EQ(server.Stop(), 0);
  const std::string told = "the part words/2 of the set is missing: ";
  const std::size_t at = server.err().find(told);
  EXPECT_NE(at, std::string::npos) << server.err();
  EXPECT_EQ(server.err().find(told, at + 1), std::string::npos) << server.err();
  // The log keeps the whole reason, the files' place included.
  EXPECT_NE(server.err().find(dir_, at), std::string::npos) << server.err();
}

// DICT over a set: its databases in SHOW DB's order (words, then names,
// whatever order SET gives), each searched for itself, its lines counted
// across its parts, each part's copy of the first line no line.
TEST_F(SetTest, DictDatabasesInTheirOrder) {
  SmallSet();
  // No KANJIDIC: the set's databases alone.
  TestServer server(dir_, {"--port", "0", "--set", dir_, "--dict-port", "0",
                           "-k", Path("no-KANJIDIC")});
  ASSERT_GT(server.dict_port(), 0) << server.first_line();
  const int fd = ConnectTo(server.dict_port());
  ASSERT_GE(fd, 0);
  ASSERT_TRUE(SendAll(fd,
                      "SHOW DB\r\nSHOW INFO words\r\nMATCH * prefix みず\r\n"
                      "DEFINE * みず\r\nDEFINE ! みず\r\nQUIT\r\n"));
  bool closed = false;
  std::string replies = ReadUntilClosed(fd, 5000, &closed);
  ::close(fd);
  replies.erase(0, replies.find("\r\n") + 2);  // the greeting
  const std::string words =
      "151 \"水\" words \"Japanese-English words (EDICT)\"\r\n"
      "水 [みず]  common\r\n  [noun] water\r\n.\r\n";
  EXPECT_EQ(replies,
            "110 2 databases present\r\n"
            "words \"Japanese-English words (EDICT)\"\r\n"
            "names \"Japanese names (ENAMDICT)\"\r\n.\r\n250 ok\r\n"
            "112 database information follows\r\n"
            "Japanese-English words (EDICT)\r\nEDICT, a dictionary\r\n"
            "header\r\nLines: 6\r\n.\r\n250 ok\r\n"
            "152 4 matches found\r\nwords \"水\"\r\nwords \"水鉄砲\"\r\n"
            "names \"ミズ\"\r\nnames \"水野\"\r\n.\r\n250 ok\r\n"
            "150 2 definitions retrieved\r\n" +
                words +
                "151 \"ミズ\" names \"Japanese names (ENAMDICT)\"\r\n"
                "ミズ\r\n  [female given name] Mizu\r\n.\r\n250 ok\r\n"
                "150 1 definitions retrieved\r\n" +
                words + "250 ok\r\n221 bye\r\n");
  EXPECT_EQ(server.Stop(), 0);
}

// The check of a set checks every part and names the one it finds wrong.
TEST_F(SetTest, TheCheckNamesThePart) {
  SmallSet();
  RunResult r = RunProgram(kLookix, {"check", "--set", dir_}, dir_);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // Another first line in part 2, and an index of another part.
  std::string words2 = ReadFile(Path("words/2/EDICT"));
  words2.replace(0, 2, "\xa1\xa2");
  WriteFile(Path("words/2/EDICT"), words2);
  r = RunProgram(kLookix, {"check", "--set", dir_}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("words/2/EDICT: its first line is not its "
                       "dictionary's first line"),
            std::string::npos)
      << r.out;
  WriteFile(Path("names/1/GLOSIX.DIC"), ReadFile(Path("words/1/GLOSIX.DIC")));
  r = RunProgram(kLookix, {"check", "--set", dir_}, dir_);
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("names/1/GLOSIX.DIC: "), std::string::npos) << r.out;
}

// What a set cannot be: a clear message, exit status 2, nothing written.
TEST_F(SetTest, BadSets) {
  SmallSet();
  struct Case {
    const char* name;
    std::string set;
    std::string err;
  };
  const Case cases[] = {
      {"a part named twice", "words w words/1 words/1\n",
       "line 1: the part words/1 is named twice"},
      {"a kind twice", "words w words/1\nwords v words/2\n",
       "line 2: a second dictionary of words"},
      {"no kind", "verbs w words/1\n",
       "line 1: \"verbs\" is no kind of dictionary"},
      {"no part", "words w\n", "line 1: the dictionary of words has no part"},
      {"nothing", "# none\n", "it names no dictionary"},
  };
  for (const Case& c : cases) {
    WriteFile(Path("SET"), c.set);
    const RunResult r = Lookix({"water"});
    EXPECT_EQ(r.status, 2) << c.name;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << r.err;
    EXPECT_EQ(r.out, "") << c.name;
  }
  // A dictionary that is no EDICT in EUC-JP is not cut, nor built.
  WriteFile(Path("utf8.edict"), "水 [みず] /(n) water/\n猫 [ねこ] /(n) cat/\n");
  RunResult r = RunProgram(kFit, {"--parts", "cut", "utf8.edict"}, dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("it is not an EDICT dictionary in EUC-JP"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(Exists(Path("cut")));
  r = RunProgram(kBuildSet,
                 {"--words", "utf8.edict", "--names", "utf8.edict",
                  "--computing", "utf8.edict", "built"},
                 dir_);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("utf8.edict: it is not an EDICT dictionary"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(Exists(Path("built")));
  for (const std::string& name : ListDir(dir_))
    EXPECT_EQ(name.find(".new."), std::string::npos) << name;
}

// A set built again while the server answers from it: every answer is
// whole, from the old set or the new, none a 503.
TEST_F(SetTest, RebuiltUnderTheServer) {
  WriteFile(Path("words.edict"), Sample());
  WriteFile(Path("names.edict"),
            Euc("　？？？ /ENAMDICT/\n田中 [たなか] /(s) Tanaka/\n"));
  const std::vector<std::string> build = {
      "--words",     "words.edict", "--names", "names.edict",
      "--computing", "words.edict", "set"};
  const RunResult first = RunProgram(kBuildSet, build, dir_);
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_NE(ReadFile(Path("set/SET")).find("names names.edict names/1"),
            std::string::npos);
  TestServer server(dir_, {"--port", "0", "--set", Path("set")});
  ASSERT_GT(server.port(), 0) << server.first_line();
  std::atomic<bool> going{true};
  std::atomic<int> good{0}, bad{0};
  std::vector<std::thread> clients;
  for (int i = 0; i < 4; ++i) {
    clients.emplace_back([&] {
      HttpClient client = server.Client();
      while (going) {
        const auto res = client.Get("/api/lookup?q=water");
        (res && res->status == 200 ? good : bad)++;
      }
    });
  }
  for (int i = 0; i < 3; ++i) {
    const RunResult again = RunProgram(kBuildSet, build, dir_);
    EXPECT_EQ(again.status, 0) << again.err;
  }
  going = false;
  for (std::thread& c : clients) c.join();
  EXPECT_GT(good, 0);
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(server.Stop(), 0);
}

// A set whose SET changes under the running server (a rebuild with parts
// or dictionaries taken away, then added again): the server reads the new
// SET as it opens the new files, says it is whole, and finds what the set
// holds now.
TEST_F(SetTest, ASetWithOtherPartsIsReadAgain) {
  SmallSet();
  const std::string full = ReadFile(Path("SET"));
  TestServer server(dir_, {"--port", "0", "--set", dir_});
  ASSERT_GT(server.port(), 0) << server.first_line();
  HttpClient client = server.Client();
  const auto found = [&](const std::string& query, const char* part) {
    const auto res = client.Get("/api/lookup?q=" + query);
    return res && res->status == 200 &&
           res->body.find(std::string("\"part\":\"") + part + "\"") !=
               std::string::npos;
  };
  const struct Case {
    const char* set;
    bool second_part, names;
  } cases[] = {
      {"words words.edict words/1\n", false, false},
      {"words words.edict words/1 words/2\n", true, false},
      {"", true, true},  // the whole set again
  };
  EXPECT_TRUE(found("pistol", "words/2"));
  EXPECT_TRUE(found("Tanaka", "names/1"));
  for (const Case& c : cases) {
    // Replaced in one step, as a build replaces it.
    WriteFile(Path("SET.new"), *c.set ? c.set : full);
    std::filesystem::rename(Path("SET.new"), Path("SET"));
    const auto health = client.Get("/healthz");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200) << c.set << health->body;
    EXPECT_EQ(found("pistol", "words/2"), c.second_part) << c.set;
    EXPECT_EQ(found("Tanaka", "names/1"), c.names) << c.set;
    EXPECT_TRUE(found("water", "words/1")) << c.set;
  }
  EXPECT_EQ(server.Stop(), 0);
}

// Every line of the dictionaries Debian installs, in parts below 16 MiB
// that each begin with their dictionary's first line, and each part's
// indexes those its own build gives.
TEST_F(SetTest, TheInstalledDictionaries) {
  const std::map<std::string, std::string> sources = {
      {"words", "/usr/share/edict/edict"},
      {"names", "/usr/share/edict/enamdict"},
      {"computing", "/usr/share/edict/compdic"}};
  for (const auto& [kind, path] : sources) {
    if (::access(path.c_str(), R_OK) != 0)
      GTEST_SKIP() << "no " << path << ": apt-get install edict enamdict";
  }
  const RunResult r = RunProgram(kBuildSet, {"set"}, dir_);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string set = ReadFile(Path("set/SET"));
  for (const auto& [kind, path] : sources) {
    const std::string whole = ReadFile(path);
    const std::string head = whole.substr(0, whole.find('\n') + 1);
    std::multiset<std::string> want;
    for (const std::string& line : LinesOf(whole.substr(head.size())))
      want.insert(line);
    std::multiset<std::string> got;
    for (int p = 1; Exists(Path("set/" + kind + "/" + std::to_string(p)));
         ++p) {
      const std::string folder = "set/" + kind + "/" + std::to_string(p);
      EXPECT_NE(set.find(" " + kind + "/" + std::to_string(p)),
                std::string::npos);
      const std::string part = ReadFile(Path(folder + "/EDICT"));
      EXPECT_LT(part.size(), kLimit) << folder;
      ASSERT_EQ(part.compare(0, head.size(), head), 0) << folder;
      for (const std::string& line : LinesOf(part.substr(head.size())))
        got.insert(line);
      // Each part's indexes as a build of that part alone gives them.
      const TempDir alone;
      WriteFile(alone.path() + "/EDICT", part);
      ASSERT_EQ(RunProgram(kGlosix, {}, alone.path()).status, 0);
      ASSERT_EQ(RunProgram(kKantix, {}, alone.path()).status, 0);
      for (const char* index : {"GLOSIX.DIC", "KANTIX.DIC"}) {
        EXPECT_TRUE(ReadFile(alone.path() + "/" + index) ==
                    ReadFile(Path(folder + "/" + index)))
            << folder << "/" << index;
      }
    }
    EXPECT_TRUE(got == want) << kind << ": every line once";
  }
}

}  // namespace
}  // namespace testing_util

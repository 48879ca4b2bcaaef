// The pure pieces of answering HTTP, without a socket: a target's parsing,
// If-None-Match, the route a request is counted under, the Host check, and
// what the exchange makes of a request's header.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "reading/text_reader.h"
#include "serve/http/exchange.h"
#include "serve/http/host_check.h"
#include "serve/routes.h"

namespace serve {
namespace {

// Escapes are decoded once, in the path as in the parameters: %6C becomes 'l', and %2B gives a '+'
// that isn't then turned into a blank. An escape cut short or with a digit that isn't hexadecimal
// refuses the whole target, whether it stands in the path, a value or a name.
TEST(ParseTargetTest, PathAndParametersDecoded) {
  struct Case {
    const char* target;
    bool ok;
    const char* path;
    std::vector<std::pair<std::string, std::string>> params;
  } cases[] = {
      {"/", true, "/", {}},
      {"/api/lookup?q=water", true, "/api/lookup", {{"q", "water"}}},
      {"/api/%6Cookup?q=a+b", true, "/api/lookup", {{"q", "a b"}}},
      // '+' is a blank in the query alone.
      {"/a+b?x=%2B", true, "/a+b", {{"x", "+"}}},
      {"/?q=%E7%8C%AB&limit=5",
       true,
       "/",
       {{"q", "\xe7\x8c\xab"}, {"limit", "5"}}},
      // A name with no '=' has an empty value; empty pairs go.
      {"/?flag&&q=", true, "/", {{"flag", ""}, {"q", ""}}},
      // Duplicates kept in order.
      {"/?q=a&q=b", true, "/", {{"q", "a"}, {"q", "b"}}},
      {"/%", false, "", {}},
      {"/%4", false, "", {}},
      {"/%zz", false, "", {}},
      {"/?q=%G1", false, "", {}},
      {"/?%=1", false, "", {}},
  };
  for (const Case& c : cases) {
    Target t;
    ASSERT_EQ(ParseTarget(c.target, &t), c.ok) << c.target;
    // After a refusal the target's contents aren't checked, so callers shouldn't count on them.
    if (!c.ok) continue;
    EXPECT_EQ(t.path, c.path) << c.target;
    EXPECT_EQ(t.params, c.params) << c.target;
  }
  Target t;
  ASSERT_TRUE(ParseTarget("/?q=a&q=b", &t));
  // Of duplicates Param() gives the first. An absent name gives null, which differs from a name
  // with an empty value, so test the pointer before reading through it.
  EXPECT_EQ(*t.Param("q"), "a");
  EXPECT_EQ(t.Param("limit"), nullptr);
}

// The comparison is the weak one: a W/ prefix is ignored. The quotes are part of the tag and the
// whole tag must match, so "abcd" doesn't match "abc". An empty list holds for nothing.
TEST(NoneMatchTest, ListsWeakTagsAndTheStar) {
  struct Case {
    const char* value;
    bool holds;
  } cases[] = {
      {"\"abc\"", true},
      {"W/\"abc\"", true},
      {"*", true},
      {"\"x\", \"abc\"", true},
      {"\"x\",\t\"abc\" ", true},
      {"\"x\",W/\"abc\"", true},
      {"\"abcd\"", false},
      {"abc", false},  // unquoted: not the tag
      {"\"x\"", false},
      {"", false},
      {",", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(NoneMatchHolds(c.value, "\"abc\""), c.holds) << c.value;
}

// The match is exact and minds case: a trailing slash or a capital makes the path kOther. An
// unknown path still gets a route, so every request can be counted.
TEST(RouteOfTest, ByTheDecodedPath) {
  struct Case {
    const char* path;
    Route route;
  } cases[] = {
      {"/", Route::kPage},
      {"/page.css", Route::kPage},
      {"/page.js", Route::kPage},
      {"/font/stroke-order.ttf", Route::kPage},
      {"/api/lookup", Route::kLookup},
      {"/api/kanji", Route::kKanji},
      {"/api/text", Route::kText},
      {"/healthz", Route::kHealth},
      {"/metrics", Route::kMetrics},
      {"/api/lookup/", Route::kOther},
      {"/API/lookup", Route::kOther},
      {"/nothing", Route::kOther},
      {"", Route::kOther},
  };
  for (const Case& c : cases) EXPECT_EQ(RouteOf(c.path), c.route) << c.path;
}

TEST(HostCheckTest, LoopbackNamesAndTheAllowed) {
  HostRule loopback;
  loopback.allowed = {"dict.example"};
  HostRule anywhere;
  // This rule has no allowed names, yet any well-formed host is good under it: the list matters
  // only while loopback_only is set.
  anywhere.loopback_only = false;
  struct Case {
    const char* host;
    HostVerdict on_loopback, anywhere;
  } cases[] = {
      {"localhost", HostVerdict::kGood, HostVerdict::kGood},
      {"localhost:8080", HostVerdict::kGood, HostVerdict::kGood},
      {"LocalHost", HostVerdict::kGood, HostVerdict::kGood},
      {"127.0.0.1:8080", HostVerdict::kGood, HostVerdict::kGood},
      {"[::1]:8080", HostVerdict::kGood, HostVerdict::kGood},
      {"dict.example", HostVerdict::kGood, HostVerdict::kGood},
      {"DICT.example:80", HostVerdict::kGood, HostVerdict::kGood},
      {"evil.example", HostVerdict::kNotHere, HostVerdict::kGood},
      {"localhost.evil.example", HostVerdict::kNotHere, HostVerdict::kGood},
      {"", HostVerdict::kMalformed, HostVerdict::kMalformed},
      {"a b", HostVerdict::kMalformed, HostVerdict::kMalformed},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CheckHost(c.host, loopback), c.on_loopback) << c.host;
    EXPECT_EQ(CheckHost(c.host, anywhere), c.anywhere) << c.host;
  }
}

// The body is taken to be 100 bytes long. An end past it is cut to 99, and a suffix counts back
// from the end: -10 starts at 100 - 10 = 90, while -1000 covers everything. A start at or past
// 100, or a suffix of 0, can't be satisfied. A number too big for 64 bits counts as not understood
// and gets the whole body, not a refusal.
TEST(ParseRangeTest, OneRangeOfBytes) {
  using Kind = ByteRange::Kind;
  struct Case {
    const char* value;
    Kind kind;
    // Both ends are included, so 0-0 is one byte. They mean something for kPart alone; the zeros
    // in the other rows are fillers that the loop skips.
    std::size_t first, last;
  } cases[] = {
      {"bytes=0-9", Kind::kPart, 0, 9},
      {"bytes=0-0", Kind::kPart, 0, 0},
      {"bytes=90-", Kind::kPart, 90, 99},
      {"bytes=90-200", Kind::kPart, 90, 99},
      {"bytes=-10", Kind::kPart, 90, 99},
      {"bytes=-1000", Kind::kPart, 0, 99},
      {"Bytes= 5-6 ", Kind::kPart, 5, 6},
      {"bytes=100-", Kind::kUnsatisfiable, 0, 0},
      {"bytes=100-200", Kind::kUnsatisfiable, 0, 0},
      {"bytes=-0", Kind::kUnsatisfiable, 0, 0},
      // Answered whole: several ranges, or none understood.
      {"bytes=0-1,5-6", Kind::kWhole, 0, 0},
      {"bytes=9-5", Kind::kWhole, 0, 0},
      {"bytes=a-5", Kind::kWhole, 0, 0},
      {"bytes=-", Kind::kWhole, 0, 0},
      {"bytes=5", Kind::kWhole, 0, 0},
      {"items=0-5", Kind::kWhole, 0, 0},
      {"bytes=99999999999999999999-", Kind::kWhole, 0, 0},
      {"", Kind::kWhole, 0, 0},
  };
  for (const Case& c : cases) {
    const ByteRange r = ParseRange(c.value, 100);
    EXPECT_EQ(r.kind, c.kind) << c.value;
    if (r.kind != Kind::kPart) continue;
    EXPECT_EQ(r.first, c.first) << c.value;
    EXPECT_EQ(r.last, c.last) << c.value;
  }
  // An empty body has no byte 0, so even the range that asks for everything can't be satisfied.
  EXPECT_EQ(ParseRange("bytes=0-", 0).kind, Kind::kUnsatisfiable);
}

// The exchange's verdict on a request's header, before any route answers.
class HttpExchangeTest : public testing::Test {
 protected:
  // The order of these members matters, as they are constructed from top to bottom: texts_ takes
  // deinflector_, routes_ takes the caches, the metrics and texts_, and exchange_ takes routes_.
  // Moving one above what it refers to would hand over an object not yet constructed. The index
  // files named here don't exist, which is why /healthz answers 503 in the tests below.
  FileSetCache files_{
      lookix::LoneDictionary({"no-EDICT", "no-GLOSIX.DIC", "no-KANTIX.DIC"}),
      stderr};
  KanjidicCache kanjidic_{"no-KANJIDIC"};
  Metrics metrics_;
  lookix::Deinflector deinflector_;
  lookix::TextReader texts_{"", deinflector_};
  Routes routes_{files_, kanjidic_, stderr, metrics_, "no-font", texts_};
  // A default HostRule accepts loopback names and has no others allowed, so the requests here name
  // localhost as their host.
  HttpExchange exchange_{routes_, HostRule{}};
};

// The limits are tried at their edge: 8192 bytes of text are admitted and 8193 get 413, and for a
// drawing the same happens at 65536 and 65537. A length that isn't plain digits gets 400, but
// digits too many for any integer are still a length, just too long, and get 413. A missing length
// is 411 for a POST, while a GET to the same path is admitted with no body.
TEST_F(HttpExchangeTest, WhatAHeaderIsRefusedFor) {
  using Fields = std::vector<std::pair<std::string_view, std::string_view>>;
  struct Case {
    const char* name;
    const char* method;
    const char* target;
    // Major and minor version as two digits: 11 is HTTP/1.1 and 10 is HTTP/1.0.
    unsigned version;
    Fields fields;
    int refused;  // 0: admitted
    // How many bytes of body are to be read next; 0 when the request is refused, whatever length
    // it claimed.
    std::size_t body;
    // Expected on refusals too: a request turned away is still attributed to the route it asked
    // for.
    Route route;
  } cases[] = {
      {"a look-up",
       "GET",
       "/api/lookup?q=a",
       11,
       {{"Host", "localhost"}},
       0,
       0,
       Route::kLookup},
      {"an escaped path counts as its route",
       "GET",
       "/api/%6Cookup?q=a",
       11,
       {{"host", "localhost"}},
       0,
       0,
       Route::kLookup},
      {"HTTP/1.0 needs no Host", "GET", "/", 10, {}, 0, 0, Route::kPage},
      {"HTTP/1.1 without Host", "GET", "/", 11, {}, 400, 0, Route::kPage},
      {"two Hosts",
       "GET",
       "/",
       11,
       {{"Host", "localhost"}, {"Host", "localhost"}},
       400,
       0,
       Route::kPage},
      {"another site's host",
       "GET",
       "/",
       11,
       {{"Host", "evil.example"}},
       421,
       0,
       Route::kPage},
      {"a Transfer-Encoding",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Transfer-Encoding", "chunked"}},
       400,
       0,
       Route::kText},
      {"a text",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Content-Length", "12"}},
       0,
       12,
       Route::kText},
      {"a text without its length",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}},
       411,
       0,
       Route::kText},
      {"a length that is a list",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Content-Length", "1,1"}},
       400,
       0,
       Route::kText},
      {"a length that is signed",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Content-Length", "+5"}},
       400,
       0,
       Route::kText},
      {"a text too long",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Content-Length", "8193"}},
       413,
       0,
       Route::kText},
      {"a text as long as may be",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Content-Length", "8192"}},
       0,
       8192,
       Route::kText},
      {"a length of digits past any number",
       "POST",
       "/api/text",
       11,
       {{"Host", "localhost"}, {"Content-Length", "99999999999999999999999"}},
       413,
       0,
       Route::kText},
      {"a drawing as long as may be",
       "POST",
       "/api/handwriting?n=3",
       11,
       {{"Host", "localhost"}, {"Content-Length", "65536"}},
       0,
       65536,
       Route::kHandwriting},
      {"a drawing too long",
       "POST",
       "/api/handwriting",
       11,
       {{"Host", "localhost"}, {"Content-Length", "65537"}},
       413,
       0,
       Route::kHandwriting},
      {"a drawing without its length",
       "POST",
       "/api/handwriting",
       11,
       {{"Host", "localhost"}},
       411,
       0,
       Route::kHandwriting},
      {"a drawing asked for by GET, no body to read",
       "GET",
       "/api/handwriting",
       11,
       {{"Host", "localhost"}},
       0,
       0,
       Route::kHandwriting},
  };
  for (const Case& c : cases) {
    Request r;
    r.method = c.method;
    r.target = c.target;
    r.version = c.version;
    r.fields = c.fields;
    // Admit() sees the header alone. It settles the route, a refusal if there is one, and the size
    // of the body to read, all before a byte of the body is taken.
    const Admission a = exchange_.Admit(r);
    EXPECT_EQ(a.route, c.route) << c.name;
    EXPECT_EQ(a.refusal ? a.refusal->status : 0, c.refused) << c.name;
    EXPECT_EQ(a.body_bytes, c.body) << c.name;
    // A refusal carries the headers every reply does.
    if (a.refusal) {
      EXPECT_FALSE(a.refusal->fields.empty()) << c.name;
    }
  }
}

// Without a model, a drawing is told what to install, and everything else
// is answered as before.
TEST_F(HttpExchangeTest, NoHandwritingModel) {
  // Never opened, so it stands for a model that failed to load. It is declared outside the loop
  // because the routes are given its address and must find it alive while they answer.
  const handwriting::Recognizer closed;
  // No recognizer and a closed one must answer alike. The cast is needed because the elements of a
  // braced list in a range-for must share one type, and nullptr has a type of its own.
  for (const handwriting::Recognizer* none :
       {static_cast<const handwriting::Recognizer*>(nullptr), &closed}) {
    routes_.set_handwriting(none);
    Request r;
    r.method = "POST";
    r.target = "/api/handwriting";
    r.fields = {{"Host", "localhost"}};
    // A drawing that parses, with its one point inside the box, so the 503 is due to the missing
    // model and not to the body.
    r.body = R"({"width":10,"height":10,"strokes":[[[1,1]]]})";
    Response got = exchange_.Respond(r);
    EXPECT_EQ(got.route, Route::kHandwriting);
    EXPECT_EQ(got.reply.status, 503);
    EXPECT_EQ(
        got.reply.body,
        R"({"error":"handwriting needs the package tegaki-zinnia-japanese"})");
    // The refusal doesn't end the connection: the client may go on to ask for something else.
    EXPECT_FALSE(got.last);
    r.method = "GET";
    r.target = "/healthz";
    // The same request is used again for a GET, so the drawing has to go first.
    r.body = {};
    got = exchange_.Respond(r);
    EXPECT_EQ(got.route, Route::kHealth);
    EXPECT_EQ(got.reply.status, 503);  // no index files here, as before
    r.target = "/page.js";
    EXPECT_EQ(exchange_.Respond(r).reply.status, 200);
  }
}

// What the exchange makes of a route's reply: 304 for a cache that holds
// it, 503 with when to ask again, a body not read the connection's end.
TEST_F(HttpExchangeTest, WhatAReplyBecomes) {
  // The plain request for the page; each later step copies it and changes one thing, so a
  // different reply is due to that change.
  Request page;
  page.method = "GET";
  page.target = "/";
  page.fields = {{"Host", "localhost"}};
  const Response first = exchange_.Respond(page);
  ASSERT_EQ(first.reply.status, 200);
  // The step with If-None-Match sends this tag back, and an empty one would make it prove nothing.
  ASSERT_FALSE(first.reply.etag.empty());
  EXPECT_FALSE(first.last);
  // Compares names exactly, case included, so the spelling asked for must be the one the reply
  // uses.
  const auto has = [](const Reply& r, std::string_view name) {
    for (const auto& [n, v] : r.fields)
      if (n == name) return true;
    return false;
  };
  EXPECT_TRUE(has(first.reply, "Content-Security-Policy"));

  Request again = page;
  // A request's fields are string views, so the text of the tag has to outlive `again`.
  const std::string etag = first.reply.etag;
  again.fields.emplace_back("If-None-Match", etag);
  const Response kept = exchange_.Respond(again);
  EXPECT_EQ(kept.reply.status, 304);
  // A 304 tells the client to use the copy it holds, so it carries no body.
  EXPECT_TRUE(kept.reply.body.empty());
  EXPECT_EQ(kept.route, Route::kPage);

  Request health = page;
  health.target = "/healthz";  // no files here
  const Response ill = exchange_.Respond(health);
  EXPECT_EQ(ill.reply.status, 503);
  EXPECT_TRUE(has(ill.reply, "Retry-After"));
  EXPECT_EQ(ill.route, Route::kHealth);

  Request with_body = page;
  // Marks a request whose body was left on the connection. Those bytes would be read as the start
  // of the next request, so the reply has to be the last one.
  with_body.body_unread = true;
  const Response no_body = exchange_.Respond(with_body);
  EXPECT_EQ(no_body.reply.status, 400);
  EXPECT_TRUE(no_body.last);

  Request post = page;
  // The page isn't served to POST: the answer is 405, and unlike the 503 for a missing model it
  // also ends the connection.
  post.method = "POST";
  const Response not_served = exchange_.Respond(post);
  EXPECT_EQ(not_served.reply.status, 405);
  EXPECT_TRUE(not_served.last);
}

}  // namespace
}  // namespace serve

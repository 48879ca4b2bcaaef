#include "serve/answer_cache.h"

#include <gtest/gtest.h>

#include <string>

namespace serve {
namespace {

std::string Body(const std::shared_ptr<const std::string>& kept) {
  return kept == nullptr ? "(none)" : *kept;
}

// Keys of one byte and bodies of nine: ten bytes an answer, three in a
// cache of thirty.
TEST(AnswerCacheTest, LetsTheAnswerUsedLongestAgoGo) {
  AnswerCache cache(30);
  cache.Keep("a", "answer-a1");
  cache.Keep("b", "answer-b1");
  cache.Keep("c", "answer-c1");
  EXPECT_EQ(Body(cache.Find("a")), "answer-a1");  // now used last
  cache.Keep("d", "answer-d1");                   // b goes
  EXPECT_EQ(Body(cache.Find("b")), "(none)");
  EXPECT_EQ(Body(cache.Find("a")), "answer-a1");
  EXPECT_EQ(Body(cache.Find("c")), "answer-c1");
  EXPECT_EQ(Body(cache.Find("d")), "answer-d1");
}

TEST(AnswerCacheTest, AnAnswerKeptAgainReplacesItsBytes) {
  AnswerCache cache(30);
  cache.Keep("a", "answer-a1");
  cache.Keep("a", "answer-a2");
  cache.Keep("b", "answer-b1");
  cache.Keep("c", "answer-c1");
  // Had the first answer of a counted still, a would have gone.
  EXPECT_EQ(Body(cache.Find("a")), "answer-a2");
  EXPECT_EQ(Body(cache.Find("b")), "answer-b1");
}

TEST(AnswerCacheTest, AnAnswerLargerThanTheCacheIsNotKept) {
  AnswerCache cache(30);
  cache.Keep("a", "answer-a1");
  cache.Keep("big", std::string(40, 'x'));
  EXPECT_EQ(Body(cache.Find("big")), "(none)");
  EXPECT_EQ(Body(cache.Find("a")), "answer-a1") << "nothing made room for it";
}

TEST(AnswerCacheTest, AnAnswerHandedOutOutlivesItsPlace) {
  AnswerCache cache(10);
  cache.Keep("a", "answer-a1");
  const auto held = cache.Find("a");
  cache.Keep("b", "answer-b1");
  EXPECT_EQ(Body(cache.Find("a")), "(none)");
  EXPECT_EQ(Body(held), "answer-a1");
}

}  // namespace
}  // namespace serve

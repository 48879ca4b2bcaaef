/*
 * Draws kanji as straight lines and checks that the Recognizer ranks the right character first,
 * whatever the pad's shape and however many threads ask at once. Those tests share a fixture that
 * opens the installed model and skips them when it isn't there. A second fixture needs no model:
 * it opens bad files and checks the message, and that a Recognizer left closed refuses to
 * classify.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "handwriting/recognizer.h"
#include "tests/scratch_dir.h"
#include "tests/test_files.h"

namespace handwriting {
namespace {

// Strokes as a person draws them on a pad of 300 by 300: straight lines,
// a few points each, corners where a stroke turns.
using Line = std::vector<Point>;
Drawing Drawn(std::vector<Line> strokes, double width = 300,
              double height = 300) {
  Drawing d;
  d.width = width;
  d.height = height;
  for (const Line& corners : strokes) {
    std::vector<Point>& stroke = d.strokes.emplace_back();
    for (std::size_t i = 0; i + 1 < corners.size(); ++i) {
      for (int step = 0; step < 4; ++step) {
        const double t = step / 4.0;
        stroke.push_back(
            {corners[i].x + (corners[i + 1].x - corners[i].x) * t,
             corners[i].y + (corners[i + 1].y - corners[i].y) * t});
      }
    }
    // The steps stop short of each segment's end, so an inner corner is added once, as the start
    // of the next segment; the last corner starts none and is added here.
    stroke.push_back(corners.back());
  }
  return d;
}

struct Kanji {
  const char* text;
  Drawing drawing;
};

// The strokes are separate lists in writing order, and a turn stays within its stroke: the second
// stroke of 口 has three corners and so 9 points, while its other two have 5 each.
std::vector<Kanji> FiveKanji() {
  return {
      {"一", Drawn({{{30, 150}, {270, 145}}})},
      {"二", Drawn({{{70, 90}, {230, 85}}, {{30, 220}, {270, 215}}})},
      {"十", Drawn({{{30, 140}, {270, 135}}, {{150, 30}, {150, 280}}})},
      // Smaller than the box and taller than wide, as 口 is written:
      // filling the box it is the enclosure 囗, and square 々 comes close.
      {"口", Drawn({{{100, 80}, {100, 220}},
                    {{100, 80}, {200, 80}, {200, 220}},
                    {{100, 210}, {200, 210}}})},
      {"日", Drawn({{{80, 30}, {80, 280}},
                    {{80, 30}, {220, 30}, {220, 280}},
                    {{80, 150}, {220, 150}},
                    {{80, 270}, {220, 270}}})},
  };
}

class HandwritingRecognizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp and the test's body doesn't run, so no test of this fixture
    // meets a closed recognizer.
    if (::access(kDefaultModel, R_OK) != 0)
      GTEST_SKIP() << "no handwriting model: install " << kModelPackage;
    ASSERT_TRUE(recognizer_.Open(kDefaultModel).ok());
  }
  Recognizer recognizer_;
};

TEST_F(HandwritingRecognizerTest, KanjiDrawnAsLinesComeFirst) {
  for (const Kanji& k : FiveKanji()) {
    std::vector<Candidate> got;
    ASSERT_TRUE(recognizer_.Classify(k.drawing, kDefaultCandidates, &got).ok());
    ASSERT_EQ(got.size(), kDefaultCandidates) << k.text;
    EXPECT_EQ(got[0].text, k.text);
    // Neighbours may tie; a score just may not rise further down the list.
    for (std::size_t i = 1; i < got.size(); ++i)
      EXPECT_GE(got[i - 1].score, got[i].score) << k.text << " " << i;
  }
}

// Both drawings are the 十 of FiveKanji() moved by 150, to the right on the wide pad and down on
// the tall one. If each axis were scaled by itself, the wide pad's horizontal stroke, 240 long,
// would shrink to 120 against a vertical one of 250, and the cross would be distorted.
TEST_F(HandwritingRecognizerTest, TheDrawingsShapeDoesNotStretchIt) {
  // 十 on a wide pad, in its middle, and on a tall one: the same square.
  const Drawing wide =
      Drawn({{{180, 140}, {420, 135}}, {{300, 30}, {300, 280}}}, 600, 300);
  const Drawing tall =
      Drawn({{{30, 290}, {270, 285}}, {{150, 180}, {150, 430}}}, 300, 600);
  for (const Drawing& d : {wide, tall}) {
    std::vector<Candidate> got;
    ASSERT_TRUE(recognizer_.Classify(d, 1, &got).ok());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].text, "十") << d.width << "x" << d.height;
  }
  std::vector<Candidate> got;
  ASSERT_TRUE(recognizer_.Classify(wide, kMaxCandidates, &got).ok());
  EXPECT_EQ(got.size(), kMaxCandidates);
}

// Threads change no byte: the same candidates and scores from many at
// once as from one, each taking an engine of its own (run under
// ThreadSanitizer too).
TEST_F(HandwritingRecognizerTest, ManyThreadsGetWhatOneGets) {
  const std::vector<Kanji> kanji = FiveKanji();
  std::vector<std::vector<Candidate>> want(kanji.size());
  // The expected answers are worked out on this thread before any other starts; from then on
  // `want` is only read, so it needs no lock.
  for (std::size_t i = 0; i < kanji.size(); ++i)
    ASSERT_TRUE(recognizer_.Classify(kanji[i].drawing, 20, &want[i]).ok());
  constexpr int kThreads = 8;
  // One counter for each thread: distinct ints in a vector can be written at the same time without
  // a race. The threads just count, and the main thread does the expecting after the joins.
  std::vector<int> mismatches(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) {
        for (std::size_t i = 0; i < kanji.size(); ++i) {
          std::vector<Candidate> got;
          // Each thread starts at another kanji, so different drawings are classified at the same
          // moment: with five of them, thread 3 starts at the fourth and thread 5 at the first
          // again.
          const std::size_t k = (i + t) % kanji.size();
          if (!recognizer_.Classify(kanji[k].drawing, 20, &got).ok() ||
              got.size() != want[k].size()) {
            ++mismatches[t];
            // The comparison below indexes `want` by the positions of `got`, which holds only when
            // both have the same size.
            continue;
          }
          for (std::size_t j = 0; j < got.size(); ++j) {
            if (got[j].text != want[k][j].text ||
                got[j].score != want[k][j].score)
              ++mismatches[t];
          }
        }
      }
    });
  }
  for (std::thread& t : threads) t.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << t;
}

// This fixture doesn't open the installed model, so its test runs on machines without one too.
class HandwritingModelTest : public ScratchDirTest {};

TEST_F(HandwritingModelTest, AMissingOrWrongModelIsToldAndClosed) {
  const std::string missing = Path("none.model");
  const std::string not_model = Path("not.model");
  const std::string empty = Path("empty.model");
  const std::string short_one = Path("short.model");
  testing_util::WriteFile(not_model, std::string(4096, 'x'));
  testing_util::WriteFile(empty, "");
  testing_util::WriteFile(short_one, "\x9d\xde\x7a");
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {missing, "LOOKIX: the handwriting model " + missing +
                    ": No such file or directory\n"},
      {not_model, "LOOKIX: the handwriting model " + not_model +
                      ": it is no handwriting model of Zinnia's\n"},
      {empty, "LOOKIX: the handwriting model " + empty +
                  ": it is no handwriting model of Zinnia's\n"},
      {short_one, "LOOKIX: the handwriting model " + short_one +
                      ": it is no handwriting model of Zinnia's\n"},
      {dir_,
       "LOOKIX: the handwriting model " + dir_ + ": not a regular file\n"},
  };
  for (const auto& c : cases) {
    Recognizer r;
    const base::Status s = r.Open(c.path);
    EXPECT_EQ(s.message(), c.message);
    EXPECT_FALSE(r.open()) << c.path;
    // It starts with an entry in it to show that a refused Classify() empties the list, so a
    // caller can't take old candidates for an answer.
    std::vector<Candidate> got = {{"x", 1}};
    const base::Status classify = r.Classify(FiveKanji()[0].drawing, 10, &got);
    EXPECT_EQ(classify.message(),
              "handwriting needs the package tegaki-zinnia-japanese");
    EXPECT_TRUE(got.empty());
  }
}

}  // namespace
}  // namespace handwriting

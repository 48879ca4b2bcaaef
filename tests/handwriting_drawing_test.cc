/*
 * Feeds JSON bodies to ParseDrawing and checks the drawing that comes out or the exact message of
 * the refusal. Good bodies cover field order, blanks, number forms and the largest sizes allowed;
 * bad ones are a table of body and message, followed by every proper prefix of a good body.
 * Strokes() generates the bodies that are too big to write out, at the limits and just past them.
 */
#include <gtest/gtest.h>

#include <string>

#include "handwriting/drawing.h"

namespace handwriting {
namespace {

// `n` strokes of `points` points each, at (1, 2).
std::string Strokes(std::size_t n, std::size_t points) {
  // Strokes(2, 1) gives "strokes":[[[1,2]],[[1,2]]]. The point (1, 2) lies inside the 10 by 10
  // drawing, so such a body can be refused only for its counts or its size.
  std::string s = "{\"width\":10,\"height\":10,\"strokes\":[";
  for (std::size_t i = 0; i < n; ++i) {
    s += i == 0 ? "[" : ",[";
    for (std::size_t j = 0; j < points; ++j) s += j == 0 ? "[1,2]" : ",[1,2]";
    s += "]";
  }
  return s + "]}";
}

TEST(HandwritingDrawingTest, ReadsTheShapeInAnyOrder) {
  Drawing d;
  // The strokes come before the size here, so points can be checked against the bounds only once
  // the whole object is read. The second point, (10.5, 2e1), is the far corner of a drawing 10.5
  // wide and 20 high: the edges count as inside.
  ASSERT_TRUE(ParseDrawing(" {\"strokes\": [[[0, 0], [10.5, 2e1]], [[3,4]]],"
                           "\n\"height\":\t20, \"width\": 1.05E1 } ",
                           &d)
                  .ok());
  EXPECT_EQ(d.width, 10.5);
  EXPECT_EQ(d.height, 20);
  ASSERT_EQ(d.strokes.size(), 2u);
  ASSERT_EQ(d.strokes[0].size(), 2u);
  EXPECT_EQ(d.strokes[0][1].x, 10.5);
  EXPECT_EQ(d.strokes[0][1].y, 20);
  ASSERT_EQ(d.strokes[1].size(), 1u);
  EXPECT_EQ(d.strokes[1][0].x, 3);
  EXPECT_EQ(d.strokes[1][0].y, 4);
  // The bounds themselves are allowed.
  EXPECT_TRUE(
      ParseDrawing(Strokes(kMaxStrokes, kMaxPoints / kMaxStrokes), &d).ok());
  // With limits of 64 strokes and 2048 points this is 64 strokes of 32 points, both limits met at
  // once. `d` held two strokes before, so the count also shows that a parse replaces what was
  // there instead of adding to it.
  EXPECT_EQ(d.strokes.size(), kMaxStrokes);
  EXPECT_TRUE(ParseDrawing(Strokes(1, kMaxPoints), &d).ok());
}

TEST(HandwritingDrawingTest, BadBodiesNameTheirFault) {
  struct Case {
    std::string body;
    std::string message;
  };
  // This head is 34 bytes long and the messages count bytes from 1, so whatever is appended starts
  // at byte 35. In "[[[1,1,1]]]}" the second comma is then byte 41, where ']' was expected.
  const std::string ok_head = "{\"width\":10,\"height\":10,\"strokes\":";
  const Case cases[] = {
      {"", "the drawing ends early: '{' expected"},
      {"[]", "the body is not JSON of a drawing: '{' expected at byte 1"},
      {"{}",
       "the body is not JSON of a drawing: a field name in quotes "
       "expected at byte 2"},
      {"{\"width\":10,\"height\":10}", "the drawing has no strokes"},
      {"{\"height\":10,\"strokes\":[[[1,1]]]}", "the drawing has no width"},
      {"{\"width\":10,\"strokes\":[[[1,1]]]}", "the drawing has no height"},
      {ok_head + "[[[1,1]]],\"colour\":1}",
       "the drawing's fields are width, height and strokes"},
      {"{\"wi\\u0064th\":10}",
       "the drawing's fields are width, height and strokes"},
      {ok_head + "[[[1,1]]],\"width\":3}", "the drawing gives its width twice"},
      {ok_head + "[]}", "the drawing has no stroke"},
      {ok_head + "[[[1,1]],[]]}", "stroke 2 has no point"},
      {ok_head + "[[[1,1],[11,1]]]}",
       "point 2 of stroke 1 lies outside the drawing (x from 0 to 10, y "
       "from 0 to 10)"},
      {ok_head + "[[[1,-0.5]]]}",
       "point 1 of stroke 1 lies outside the drawing (x from 0 to 10, y "
       "from 0 to 10)"},
      {"{\"width\":0,\"height\":10,\"strokes\":[[[0,0]]]}",
       "the drawing's width is a number above 0, at most 100000"},
      {"{\"width\":10,\"height\":1e9,\"strokes\":[[[0,0]]]}",
       "the drawing's height is a number above 0, at most 100000"},
      {"{\"width\":\"10\"}",
       "the body is not JSON of a drawing: a number expected at byte 10"},
      {"{\"width\":010}",
       "the body is not JSON of a drawing: a number expected at byte 10"},
      {"{\"width\":1.}",
       "the body is not JSON of a drawing: a number expected at byte 10"},
      {"{\"width\":+1}",
       "the body is not JSON of a drawing: a number expected at byte 10"},
      {"{\"width\":1e999}", "the number at byte 10 is out of range"},
      {"{\"width\":1" + std::string(40, '0') + "}",
       "the number at byte 10 is too long"},
      {ok_head + "[[[1,1,1]]]}",
       "the body is not JSON of a drawing: ']' after a point's x and y "
       "expected at byte 41"},
      {ok_head + "[[[1]]]}",
       "the body is not JSON of a drawing: ',' expected at byte 39"},
      {ok_head + "[[[1,1] [2,2]]]}",
       "the body is not JSON of a drawing: ',' or ']' in a stroke expected "
       "at byte 43"},
      {ok_head + "[[[1,1]] [[2,2]]]}",
       "the body is not JSON of a drawing: ',' or ']' in strokes expected "
       "at byte 44"},
      {ok_head + "[[[1,1]]],}",
       "the body is not JSON of a drawing: a field name in quotes expected "
       "at byte 45"},
      {ok_head + "[[[1,1]]]} x",
       "the body is not JSON of a drawing: the end of the body expected at "
       "byte 46"},
      {ok_head + "[[[1,1]]",
       "the drawing ends early: ',' or ']' in strokes "
       "expected"},
      {Strokes(kMaxStrokes + 1, 1), "a drawing has at most 64 strokes"},
      {Strokes(1, kMaxPoints + 1), "a drawing has at most 2048 points in all"},
      {Strokes(3, kMaxPoints / 3 + 1),
       "a drawing has at most 2048 points in all"},
      {"{\"width\":10" + std::string(kMaxDrawingBytes, ' ') + "}",
       "a drawing is at most 65536 bytes of JSON"},
  };
  for (const Case& c : cases) {
    Drawing d;
    const base::Status s = ParseDrawing(c.body, &d);
    // Some bodies run to thousands of bytes, so a failure prints just the first 80.
    EXPECT_FALSE(s.ok()) << c.body.substr(0, 80);
    EXPECT_EQ(s.message(), c.message) << c.body.substr(0, 80);
  }
}

// Every cut of a good body is refused, never read past its end.
TEST(HandwritingDrawingTest, EveryCutOfAGoodBodyIsRefused) {
  const std::string good =
      "{\"width\": 100, \"height\": 100, \"strokes\": [[[10, 50], [90, 50.5]],"
      " [[50, 10], [50, 90]]]}";
  Drawing d;
  // The whole body has to parse first; otherwise the refusals below could have a cause other than
  // the cut.
  ASSERT_TRUE(ParseDrawing(good, &d).ok());
  // The cuts run from the empty body to one that lacks just the closing brace, where all three
  // fields are already complete. substr() copies, so the bytes after the cut aren't there to be
  // read by accident.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(ParseDrawing(good.substr(0, n), &d).ok()) << n;
  }
}

}  // namespace
}  // namespace handwriting

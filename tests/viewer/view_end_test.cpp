// Ctrl-PgDn: the end of a large file drawn from its end before its lines are
// counted, the count afterwards, and Esc stopping the reading; the end found
// from the end agrees with the line index on files of every kind of line, and
// so do the lines a screen reads a window at a time.
#include <gtest/gtest.h>

#include <random>

#include "view_screen_fixture.h"
#include "viewer/range_text.h"

namespace {

namespace key = rt::key;

// More than ViewFile::kTailNear bytes: 300,000 lines of 20 bytes.
std::string bigReport(int64_t& lines) {
  std::string out;
  char buf[32];
  lines = 300000;
  out.reserve(static_cast<size_t>(lines) * 20);
  for (int64_t i = 1; i <= lines; ++i) {
    std::snprintf(buf, sizeof buf, "R%07lld amount 12\n", static_cast<long long>(i));
    out += buf;
  }
  return out;
}

std::string lineText(int64_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "R%07lld amount 12", static_cast<long long>(n));
  return buf;
}

TEST_F(ViewScreenTest, CtrlPgDnDrawsTheEndFirstAndCountsTheLinesAfterwards) {
  int64_t n = 0;
  const std::string big = bigReport(n);
  ASSERT_GT(big.size(), viewer::ViewFile::kTailNear);

  // A key that comes before the count is done finishes it first, then acts.
  runView(big, {key::CtrlPgDn, key::Up, 0});
  const auto& end = shot(1);
  EXPECT_EQ(rowOf(end, 24), lineText(n));
  EXPECT_EQ(rowOf(end, 2), lineText(n - 22));
  EXPECT_EQ(status(end, "Rows:"), viewer::kCounting);
  EXPECT_EQ(message(end), "*** End of Report ***");
  EXPECT_EQ(rowOf(last(), 24), lineText(n - 1));
  EXPECT_EQ(rowOf(last(), 2), lineText(n - 23));
  EXPECT_EQ(status(last(), "Rows:"), viewer::rangeText({n - 23}, {n - 1}, 11));

  // Left alone (a pause), the viewer counts while it waits; the screen stays.
  runView(big, {key::CtrlPgDn, 0, key::Down});
  EXPECT_EQ(status(shot(1), "Rows:"), viewer::rangeText({n - 22}, {n}, 11));
  EXPECT_EQ(rowOf(shot(1), 24), lineText(n));
  EXPECT_EQ(rowOf(last(), 24), lineText(n));  // Down at the end does nothing

  // Esc while the count is finished stops it: the end stays drawn, uncounted.
  runView(big, {key::CtrlPgDn, key::Up, key::Esc});
  EXPECT_EQ(message(last()), viewer::kReadingStopped);
  EXPECT_EQ(status(last(), "Rows:"), viewer::kCounting);
  EXPECT_EQ(rowOf(last(), 24), lineText(n));
}

TEST_F(ViewScreenTest, EscStopsReadingToTheEndAndSaysSo) {
  // Larger than one read (256 KiB), smaller than a file whose end is drawn
  // from its end: Ctrl-PgDn reads forward.
  const std::string text = numbered(60000);
  ASSERT_GT(text.size(), viewer::kViewBlock);
  ASSERT_LT(text.size(), viewer::ViewFile::kTailNear);
  runView(text, {key::CtrlPgDn, key::Esc, 0, key::Down});
  EXPECT_EQ(message(shot(2)), viewer::kReadingStopped);
  EXPECT_EQ(status(shot(2), "Rows:"), "1-23");
  EXPECT_EQ(rowOf(last(), 2), "L002 text");  // the viewer goes on
  runView(text, {key::CtrlPgDn, 0});
  EXPECT_EQ(status(last(), "Rows:"), "59978-60000");
}

// The end found from the end is the index's: random files of text, long lines,
// CR LF, LF CR, lone and long runs of carriage returns, markers (code 10 and
// 13 among them), stray 0xFF bytes and no final line feed.
TEST_F(ViewScreenTest, EndFoundFromTheEndAgreesWithTheLineIndex) {
  std::mt19937 random(20261222);
  int compared = 0;
  for (int round = 0; round < 30; ++round) {
    std::string text;
    const size_t size = 70000 + random() % 200000;
    while (text.size() < size) {
      switch (random() % 12) {
        case 0: text += "\r\n"; break;
        case 1: text += "\n\r"; break;
        case 2: text += std::string(1 + random() % 30, '\r') + "\n"; break;
        case 3: text += "\n" + std::string(1 + random() % 30, '\r'); break;
        case 4: text += mk(1 + static_cast<int>(random() % 19)); break;
        case 5: text += "\n" + mk(random() % 2 ? 10 : 13); break;
        case 6: text += std::string(1000 + random() % 1500, 'x'); break;
        case 7: text += "\xFF"; break;
        default: text += std::string(random() % 60, 'a' + static_cast<char>(random() % 26)) + "\n"; break;
      }
    }
    if (random() % 2) text += "no final line feed";
    view(text);
    viewer::ViewFile& file = viewer::viewedFile();
    viewer::ViewFile::Tail tail;
    rt::FileStatus status;
    const size_t want = 1 + random() % 40;
    const bool found = file.findTail(want, tail, status, 0);
    ASSERT_TRUE(status.ok()) << status.text;
    std::string buffer;
    ASSERT_EQ(VIEWREAD__(INT64_MAX, buffer, 1, 1, linesKnown, endKnown), 0);
    {
      // Lines read a window at a time while a screen holds them are the lines
      // read one at a time.
      std::vector<std::string> each(static_cast<size_t>(linesKnown));
      for (int64_t i = 1; i <= linesKnown; ++i) ASSERT_TRUE(file.content(i, each[static_cast<size_t>(i - 1)]).ok());
      const viewer::ViewFile::HeldLines held(file);
      std::string line;
      for (int64_t i = 1; i <= linesKnown; ++i) {
        ASSERT_TRUE(file.content(i, line).ok());
        ASSERT_EQ(line, each[static_cast<size_t>(i - 1)]) << "round " << round << " line " << i;
      }
    }
    if (!found) continue;  // no sure line start within reach: read forward
    ++compared;
    ASSERT_EQ(tail.starts.size(), std::min<size_t>(want, static_cast<size_t>(linesKnown))) << round;
    EXPECT_EQ(tail.end, file.indexedEnd()) << round;
    for (size_t i = 0; i < tail.starts.size(); ++i)
      ASSERT_EQ(tail.starts[i], file.lineStart(linesKnown - static_cast<int64_t>(tail.starts.size() - 1 - i)))
          << "round " << round << " line " << i;
    VIEWCLOSE__();
  }
  EXPECT_GE(compared, 25);
  // Near the end already (the default reach): read forward instead.
  view(numbered(1000));
  viewer::ViewFile::Tail tail;
  rt::FileStatus status;
  EXPECT_FALSE(viewer::viewedFile().findTail(23, tail, status));
  EXPECT_TRUE(status.ok());
}

}  // namespace

// Printing a range of lines with the real printer codes in place of the
// markers, wherever the markers fall.
#include <gtest/gtest.h>

#include "runtime/dos_names.h"
#include "viewer_fixture.h"

namespace {

// A printer record whose code k is "<k>" and NULs to 30 bytes.
std::string codes() {
  std::string record(viewer::kPrinterRecordSize, ' ');
  for (int k = 1; k <= viewer::kCodeCount; ++k) {
    std::string code = "<" + std::to_string(k) + ">";
    code.resize(viewer::kMarkerSize, '\0');
    record.replace(viewer::kFirstCodeOffset + viewer::kMarkerSize * (k - 1), viewer::kMarkerSize, code);
  }
  return record;
}
std::string code(int k) { return codes().substr(viewer::kFirstCodeOffset + 30 * (k - 1), 30); }

class PrintTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    saved_ = rt::deviceSettings();
  }
  void TearDown() override {
    rt::deviceSettings() = saved_;
    ViewerTest::TearDown();
  }
  rt::DeviceSettings saved_;
};

TEST_F(PrintTest, ARangeOfLinesWithItsMarkersReplaced) {
  const std::string text = "title " + mk(6) + "BOLD" + mk(7) + "\r\n" +  // 1
                           "second\r\n" +                                 // 2
                           mk(19) + "third" + mk(20).substr(0, 1) + "\r\n" +  // 3: code 20 is none
                           "last";                                        // 4, no line end
  view(text);
  struct Case {
    int64_t from, to;
    std::string want;
  } cases[] = {
      {1, 1, "title " + code(6) + "BOLD" + code(7) + "\r\n"},
      {2, 3, "second\r\n" + code(19) + "third\x14\r\n"},
      {3, 99, code(19) + "third\x14\r\nlast"},        // past the end: to the last line
      {0, 2, "title " + code(6) + "BOLD" + code(7) + "\r\nsecond\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VIEWPRINT__("OUT.TXT", c.from, c.to, codes()), 1) << rt::errorText();
    EXPECT_EQ(slurp("OUT.TXT"), c.want) << c.from << ".." << c.to;
  }
}

TEST_F(PrintTest, MarkersSplitByTheReadLimitOrAPieceAreReplacedWhole) {
  // One marker straddles the 1,023-byte limit of a line, one the end of the
  // first piece of the copy, and one (of code 10, a line feed, in a line end's
  // place) the end of the second.
  const size_t piece = viewer::kViewBlock;
  std::string text = std::string(1000, 'a') + mk(6) + "b\r\n";
  text += std::string(piece - 10 - text.size(), 'c') + mk(12) + "\r\n";
  text += std::string(2 * piece - 1 - text.size(), 'd') + mk(10) + "e\r\n";
  view(text);
  std::string expect = text;
  for (int k : {6, 12, 10}) expect.replace(expect.find(mk(k)), viewer::kMarkerSize, code(k));
  // The caller has read nothing yet: the range is found all the same.
  EXPECT_EQ(VIEWPRINT__("OUT.TXT", 1, 1000000, codes()), 1) << rt::errorText();
  const std::string got = slurp("OUT.TXT");
  EXPECT_EQ(got.size(), expect.size());
  EXPECT_TRUE(got == expect) << "the output differs from the text with its three codes put in";
  EXPECT_EQ(got.find('\xFF'), std::string::npos) << "no marker byte reaches the printer";
}

TEST_F(PrintTest, APortGoesToItsSettingAndNothingIsOpenedForNoLines) {
  rt::deviceSettings().ports[0] = "LPT1.OUT";
  view("one\r\n" + mk(1) + "two\r\n");
  EXPECT_EQ(VIEWPRINT__("LPT1", 2, 2, codes()), 1) << rt::errorText();
  EXPECT_EQ(slurp("LPT1.OUT"), code(1) + "two\r\n");

  write("KEEP.TXT", "keep me");
  EXPECT_EQ(VIEWPRINT__("KEEP.TXT", 2, 1, codes()), 1);  // bottom above top: nothing
  EXPECT_EQ(slurp("KEEP.TXT"), "keep me");
  EXPECT_EQ(VIEWPRINT__("KEEP.TXT", 5, 9, codes()), 1);  // all past the end
  EXPECT_EQ(slurp("KEEP.TXT"), "keep me");
}

TEST_F(PrintTest, FailuresAreErrors) {
  view("one\r\ntwo\r\n");
  struct Case {
    const char* what;
    std::string device, codes;
    int code;
  } cases[] = {
      {"codes of the wrong size", "OUT.TXT", codes().substr(0, 605), rt::BadRecord},
      {"no codes", "OUT.TXT", "", rt::BadRecord},
      {"a directory that does not exist", "NODIR\\OUT.TXT", codes(), rt::AccessDenied},
      {"the report itself", "REPORT.TXT", codes(), rt::AccessDenied},
  };
  for (const Case& c : cases) {
    rt::clearError();
    EXPECT_EQ(VIEWPRINT__(c.device, 1, 2, c.codes), kViewError) << c.what;
    EXPECT_EQ(rt::errorCode(), c.code) << c.what << ": " << rt::errorText();
  }
  EXPECT_FALSE(std::ifstream("OUT.TXT").good()) << "nothing created for bad codes";
  EXPECT_EQ(slurp("REPORT.TXT"), "one\r\ntwo\r\n");

  // A printer command that fails is an error once the copy is done.
  rt::deviceSettings().ports[1] = "|cat >/dev/null; exit 3";
  EXPECT_EQ(VIEWPRINT__("LPT2", 1, 2, codes()), kViewError);
  EXPECT_NE(rt::errorText().find("exit status 3"), std::string::npos) << rt::errorText();

  VIEWCLOSE__();
  EXPECT_EQ(VIEWPRINT__("OUT.TXT", 1, 2, codes()), kViewError);
  EXPECT_EQ(rt::errorCode(), rt::FileNotOpen);
}

TEST(MarkerReplacer, AMarkerIsReplacedWhereverTheStreamIsCut) {
  const std::string record = codes();
  const std::string stream = "a" + viewer::marker(3) + "b" + viewer::marker(19) + viewer::marker(1) + "\x05\xFF" +
                             std::string(1, '\0') + std::string(29, '\xFF') + "c" + viewer::marker(7).substr(0, 12);
  const std::string want = "a" + code(3) + "b" + code(19) + code(1) + "\x05\xFF" + std::string(1, '\0') +
                           std::string(29, '\xFF') + "c" + viewer::marker(7).substr(0, 12);
  for (size_t cut1 = 0; cut1 <= stream.size(); ++cut1)
    for (size_t cut2 = cut1; cut2 <= stream.size(); cut2 += 7) {
      viewer::MarkerReplacer r(record);
      std::string out;
      r.feed(std::string_view(stream).substr(0, cut1), out);
      r.feed(std::string_view(stream).substr(cut1, cut2 - cut1), out);
      r.feed(std::string_view(stream).substr(cut2), out);
      r.finish(out);
      ASSERT_EQ(out, want) << "cut at " << cut1 << " and " << cut2;
    }
}

}  // namespace

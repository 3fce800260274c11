#include "services/chkerr.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/dates.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "runtime/screen.h"
#include "support/frame_fixture.h"
#include "support/program_end.h"

namespace {

class ChkerrTest : public FrameTest {
 protected:
  // The log record CHKERR would write now, byte for byte.
  static std::string expectedRecord(int16_t code, std::string_view text, std::string_view loc) {
    std::string r = rt::Picture("@d8").format(static_cast<double>(rt::today()));
    r += rt::Picture("@t5").format(static_cast<double>(rt::clockTime()));
    r += static_cast<char>(code & 0xFF);
    r += static_cast<char>((code >> 8) & 0xFF);
    std::string t(text);
    t.resize(40, ' ');
    std::string l(loc.substr(0, 15));
    l.resize(15, ' ');
    return r + t + l;
  }
  static std::string logBytes() {
    std::ifstream in(kErrorLogName, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(ChkerrTest, NoErrorShowsNothingAndTouchesNoFile) {
  const std::string before = screenText();
  keys({'x'});
  EXPECT_EQ(runExpectingEnd([] { CHKERR("ZEPH06/471"); }), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(kErrorLogName));
  EXPECT_EQ(screenText(), before);
  EXPECT_EQ(beeps(), 0);
  EXPECT_TRUE(keysLeft());  // no key was waited for
}

TEST_F(ChkerrTest, AnErrorIsLoggedShownAndEndsWithExitCode1) {
  keys({0, 'x'});
  rt::setError(rt::RecordNotFound);
  const std::string expected = expectedRecord(35, "RECORD NOT FOUND", "ZEPH06/471");
  EXPECT_EQ(runExpectingEnd([] { CHKERR("ZEPH06/471"); }), 1);
  const std::string after = expectedRecord(35, "RECORD NOT FOUND", "ZEPH06/471");

  const std::string log = logBytes();
  ASSERT_EQ(log.size(), 70u);
  EXPECT_TRUE(log == expected || log == after) << "log: [" << log << "]";
  EXPECT_EQ(log[13], 35);
  EXPECT_EQ(log[14], 0);

  // The window: rows 2-24, columns 18-65, white on red, double frame.
  EXPECT_EQ(textAt(2, 18, 1), "╔");
  EXPECT_EQ(textAt(24, 65, 1), "╝");
  EXPECT_EQ(headless().attr(3, 19), 0x47);
  EXPECT_EQ(textAt(12, 21, 33), "An unexpected error has occurred.");
  EXPECT_EQ(textAt(12, 56, 5), "Write");
  EXPECT_EQ(textAt(13, 21, 20), "down the information");
  EXPECT_EQ(textAt(13, 42, 16), "contained in the");
  EXPECT_EQ(textAt(14, 21, 36), "box below and call your support pers");
  EXPECT_EQ(textAt(15, 21, 20), "as soon as possible.");
  EXPECT_EQ(textAt(22, 26, 31), "Press any key to exit to DOS...");
  // STOP! in block letters on rows 5-9 of the screen (4-8 of the window).
  for (int r = 5; r <= 9; ++r) EXPECT_NE(row(r).find("█"), std::string::npos) << "row " << r;
  // The black-on-grey box with the text and the location, 30 wide at column 9.
  EXPECT_EQ(textAt(17, 24, 1), "┌");
  EXPECT_EQ(textAt(20, 57, 1), "┘");
  EXPECT_EQ(textAt(18, 26, 30), "RECORD NOT FOUND              ");
  EXPECT_EQ(textAt(19, 26, 30), "ZEPH06/471                    ");
  EXPECT_EQ(headless().attr(18, 26), rt::attr(0, 7));
  EXPECT_EQ(headless().attr(19, 55), rt::attr(0, 7));

  EXPECT_EQ(beeps(), 3);  // tone, pause, tone, pause, tone
  EXPECT_FALSE(keysLeft());
}

TEST_F(ChkerrTest, KeysTypedAheadDoNotDismissTheErrorWindow) {
  // Enter and Esc were typed for the screen that failed; only the key pressed
  // after the window is up ends the program.
  keys({rt::key::Enter, rt::key::Esc, 0, 'x'});
  rt::setError(rt::RecordNotFound);
  EXPECT_EQ(runExpectingEnd([] { CHKERR("ZEPH06/471"); }), 1);
  EXPECT_FALSE(keysLeft()) << "a key typed ahead ended the wait";
}

TEST_F(ChkerrTest, TwoErrorsLeaveTwoRecordsInOrder) {
  keys({0, 'x', 0, 'y'});
  rt::setError(rt::FileNotFound);
  EXPECT_EQ(runExpectingEnd([] { CHKERR("OPEN_/63"); }), 1);
  rt::setError(rt::DuplicateKey);
  EXPECT_EQ(runExpectingEnd([] { CHKERR("ZEPH19/210"); }), 1);
  const auto log = readErrorLog();
  ASSERT_TRUE(log.has_value());
  ASSERT_EQ(log->size(), 2u);
  EXPECT_EQ((*log)[0].code, 2);
  EXPECT_EQ((*log)[0].location, "OPEN_/63       ");
  EXPECT_EQ((*log)[1].code, 40);
  EXPECT_EQ((*log)[1].text.substr(0, 22), "CREATES DUPLICATE KEY ");
  EXPECT_EQ((*log)[1].location, "ZEPH19/210     ");
}

TEST_F(ChkerrTest, LongLocationIsCutInTheLogButShownWhole) {
  keys({0, 'x'});
  rt::setError(rt::StorageError, "DISK I/O ERROR WHILE WRITING THE VENDOR FILE");
  const std::string location = "VENDORPRINT_/1234567";  // 20 characters
  EXPECT_EQ(runExpectingEnd([&] { CHKERR(location); }), 1);
  const auto log = readErrorLog();
  ASSERT_TRUE(log && log->size() == 1);
  EXPECT_EQ((*log)[0].location, "VENDORPRINT_/12");
  // The text is the first 32 characters of the run time's text.
  EXPECT_EQ((*log)[0].text, "DISK I/O ERROR WHILE WRITING THE        ");
  EXPECT_EQ(textAt(19, 26, 30), location + std::string(10, ' '));
  EXPECT_EQ(textAt(18, 26, 30), "DISK I/O ERROR WHILE WRITING T");  // its field is 30 wide
}

TEST_F(ChkerrTest, AnUnwritableLogStillShowsTheErrorWindow) {
  std::filesystem::create_directory(kErrorLogName);  // a directory where the log should be
  keys({0, 'x'});
  rt::setError(rt::RecordHeld);
  EXPECT_EQ(runExpectingEnd([] { CHKERR("ZEPH19/300"); }), 1);
  EXPECT_EQ(textAt(18, 26, 22), "RECORD IS ALREADY HELD");
}

TEST(ErrorLog, ReadingRefusesAFileThatIsNotWholeRecords) {
  const std::string path =
      (std::filesystem::temp_directory_path() / "zeph-errorlog-partial.log").string();
  std::ofstream(path, std::ios::binary) << std::string(71, 'x');
  EXPECT_FALSE(readErrorLog(path).has_value());
  std::filesystem::remove(path);
  EXPECT_FALSE(readErrorLog(path).has_value());
}

}  // namespace

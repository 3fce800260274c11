/*
 * Checks rt::TextFile by writing real files in a temporary directory made for each test and
 * comparing their bytes. Calls report through errorCode(), so the tests read it straight after the
 * step they check. Contents are read back only after close(), since added records may still sit in
 * a buffer.
 */
#include "runtime/text_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/errors.h"

namespace {

using rt::errorCode;

class TextFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zeph-textfile-XXXXXX";
    // mkdtemp fills in the X's in place, so the pattern has to be a writable array.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  // A file that cannot be opened also reads as an empty string.
  static std::string slurp(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(TextFileTest, LinesAndByteRecords) {
  rt::TextFile lines(path("BANNER.TXT"), 24);
  lines.create();
  ASSERT_EQ(errorCode(), 0);
  lines.add("*  REPORT CANCELLED  *");
  lines.add("a record longer than twenty-four bytes is cut");
  lines.add("\f");
  lines.close();
  // The 24 bytes exclude the CR LF: the second record is cut after "twe", its 24th byte, and
  // shorter ones are not padded.
  EXPECT_EQ(slurp(path("BANNER.TXT")),
            "*  REPORT CANCELLED  *\r\na record longer than twe\r\n\f\r\n");

  rt::TextFile bytes(path("LOG.DAT"), 6, rt::RecordForm::Bytes);
  bytes.create();
  bytes.add("ab");
  // The explicit length keeps the zero byte, where a plain C string would end.
  bytes.add(std::string("\x01\x00z", 3));
  bytes.close();
  // Bytes records carry no line ends and are padded with spaces: 2+4 and 3+3 make 12 bytes.
  EXPECT_EQ(slurp(path("LOG.DAT")), std::string("ab    \x01\x00z   ", 12));
}

TEST_F(TextFileTest, AppendCreateAndRemove) {
  rt::TextFile log(path("ERROR.LOG"), 3, rt::RecordForm::Bytes);
  log.openAppend();  // the error log's first step fails on a new machine...
  EXPECT_EQ(errorCode(), rt::FileNotFound);
  EXPECT_FALSE(log.isOpen());
  log.create();      // ...and it creates the file instead
  log.add("one");
  log.close();
  log.openAppend();
  ASSERT_EQ(errorCode(), 0);
  log.add("two");
  log.close();
  EXPECT_EQ(slurp(path("ERROR.LOG")), "onetwo");
  log.create();  // create empties
  log.close();
  EXPECT_EQ(slurp(path("ERROR.LOG")), "");

  log.add("x");
  EXPECT_EQ(errorCode(), rt::FileNotOpen);
  rt::TextFile::remove(path("ERROR.LOG"));
  // A successful call clears the FileNotOpen left by the add above.
  EXPECT_EQ(errorCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(path("ERROR.LOG")));
  rt::TextFile::remove(path("ERROR.LOG"));
  EXPECT_EQ(errorCode(), rt::FileNotFound);
}

TEST_F(TextFileTest, SystemRefusalsAreReported) {
  // create() does not make missing parent directories.
  rt::TextFile nowhere(path("NO/SUCH/DIR.TXT"), 10);
  nowhere.create();
  EXPECT_EQ(errorCode(), rt::FileNotFound);
  if (geteuid() != 0) {  // root ignores permissions
    // Mode 0500 takes away the write permission that adding a directory entry needs.
    ASSERT_EQ(chmod(dir_.c_str(), 0500), 0);
    rt::TextFile denied(path("DENIED.TXT"), 10);
    denied.create();
    EXPECT_EQ(errorCode(), rt::AccessDenied);
    chmod(dir_.c_str(), 0700);
  }
  if (std::filesystem::exists("/dev/full")) {
    // On Linux this device opens normally but fails writes with ENOSPC.
    rt::TextFile full("/dev/full", 10);
    full.openAppend();
    ASSERT_EQ(errorCode(), 0);
    full.add("data");
    full.close();  // the buffered write fails when it reaches the disk
    EXPECT_EQ(errorCode(), rt::StorageError);
    EXPECT_NE(rt::errorText().find("No space"), std::string::npos) << rt::errorText();
  }
}

}  // namespace

/*
 * Exercises rt::BinaryFile and its companion calls against the real file system. Each test runs in
 * a fresh temporary directory, where the fixture plants and reads files with standard streams, so
 * results are checked independently of the class under test. Calls hand back a FileStatus whose
 * code, and sometimes text, the tests compare. The runtime's last error is a separate, shared
 * state that changes only when a status is reported.
 */
#include "runtime/binary_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

class BinaryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the X's in place, so the pattern has to be a writable array, and dir_ can
    // be copied only after the call.
    char pattern[] = "/tmp/zeph-binfile-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string path(const char* name) const { return dir_ + "/" + name; }
  void put(const char* name, const std::string& bytes) const {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line of a test looks at it.
    std::ofstream(path(name), std::ios::binary) << bytes;
  }
  std::string slurp(const char* name) const {
    std::ifstream in(path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::string dir_;
};

TEST_F(BinaryFileTest, OpenReadTakesRegularFilesOnly) {
  put("REPORT.TXT", "abc");
  ASSERT_EQ(mkfifo(path("PIPE").c_str(), 0600), 0);
  // The link target is relative, so it resolves against the directory holding the link, not the
  // working directory of the test run.
  ASSERT_EQ(symlink("REPORT.TXT", path("LINK").c_str()), 0);
  struct Case {
    std::string path;
    int code;
  } cases[] = {
      {path("REPORT.TXT"), rt::NoError},
      {path("LINK"), rt::NoError},                // a link to a file is that file
      {path("MISSING.TXT"), rt::FileNotFound},
      {path("NO/SUCH.TXT"), rt::FileNotFound},
      {dir_, rt::AccessDenied},                   // a directory
      {path("PIPE"), rt::AccessDenied},           // would block a read: refused, and opening it does not hang
      {"/dev/zero", rt::AccessDenied},            // a device: its reads never end
  };
  for (const Case& c : cases) {
    rt::BinaryFile f;
    rt::FileStatus s = f.openRead(c.path);
    EXPECT_EQ(s.code, c.code) << c.path << ": " << s.text;
    EXPECT_EQ(f.isOpen(), c.code == rt::NoError) << c.path;
  }
}

TEST_F(BinaryFileTest, PositionedReadsReachPastFourGibibytes) {
  // A sparse file: a few bytes written past 4 GiB take no room on disk.
  const uint64_t far = (5ull << 30) + 7;
  {
    rt::BinaryFile w;
    ASSERT_TRUE(w.createExclusive(path("BIG.TXT"), 0600).ok());
    ASSERT_TRUE(w.write("head", 4).ok());
    ASSERT_TRUE(w.close().ok());
    // Opening with both in and out keeps the existing contents; out alone would truncate the file
    // and lose "head".
    std::fstream f(path("BIG.TXT"), std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(far));
    f << "tail";
  }
  rt::BinaryFile f;
  ASSERT_TRUE(f.openRead(path("BIG.TXT")).ok());
  uint64_t size = 0;
  ASSERT_TRUE(f.size(size).ok());
  // The offset is 5368709127, so the size is 5368709131. Cut to 32 bits, the offset would become
  // 1073741831, which lies in the hole and reads as zeros instead of "tail".
  EXPECT_EQ(size, far + 4);
  char buf[16] = {};
  size_t got = 0;
  ASSERT_TRUE(f.readAt(far, buf, sizeof buf, got).ok());
  EXPECT_EQ(std::string(buf, got), "tail");  // short only at the end of the file
  ASSERT_TRUE(f.readAt(0, buf, 4, got).ok());
  EXPECT_EQ(std::string(buf, got), "head");
  // Starting beyond the end is a success with no bytes, not an error. got still holds 4 from the
  // read before, so the call itself has to set it to 0.
  ASSERT_TRUE(f.readAt(far + 100, buf, sizeof buf, got).ok());
  EXPECT_EQ(got, 0u);
}

TEST_F(BinaryFileTest, ExclusiveCreateNeverOpensAnExistingName) {
  put("TAKEN.TXT", "mine");
  // The link's target does not exist. A create that followed links would make NOWHERE and succeed,
  // so this case shows that the name itself counts as taken.
  ASSERT_EQ(symlink(path("NOWHERE").c_str(), path("DANGLING").c_str()), 0);
  for (const char* name : {"TAKEN.TXT", "DANGLING"}) {
    rt::BinaryFile f;
    rt::FileStatus s = f.createExclusive(path(name));
    EXPECT_EQ(s.code, rt::FileExists) << name;
    EXPECT_EQ(s.text, "FILE EXISTS");
    EXPECT_FALSE(f.isOpen());
  }
  EXPECT_EQ(slurp("TAKEN.TXT"), "mine");
  EXPECT_FALSE(fs::exists(path("NOWHERE")));  // nothing was created through the link

  rt::BinaryFile f;
  EXPECT_EQ(f.createExclusive(path("NO/DIR.TXT")).code, rt::FileNotFound);
}

TEST_F(BinaryFileTest, CreatedFilesGetTheirPermissionsWhateverTheUmask) {
  // With this mask a plain create would turn 0640 into 0600. The mask belongs to the whole
  // process, hence the restore at the end.
  mode_t old = umask(077);
  for (unsigned mode : {0600u, 0640u, 0644u, 0444u}) {
    // to_string writes the mode in decimal, so 0600 becomes "P384". Each mode gets its own name,
    // which the exclusive create needs.
    std::string name = "P" + std::to_string(mode);
    rt::BinaryFile f;
    ASSERT_TRUE(f.createExclusive(path(name.c_str()), mode).ok());
    unsigned got = 0;
    ASSERT_TRUE(f.permissions(got).ok());
    EXPECT_EQ(got, mode);
    EXPECT_TRUE(f.write("x", 1).ok()) << "a file created read-only is still written by its creator";
  }
  umask(old);
}

TEST_F(BinaryFileTest, WriteFlushRenameAndRemove) {
  put("REPORT.TXT", "old");
  {
    rt::BinaryFile w;
    ASSERT_TRUE(w.createExclusive(path("NEW.TMP"), 0644).ok());
    ASSERT_TRUE(w.write("new ", 4).ok());
    ASSERT_TRUE(w.write("text", 4).ok());
    ASSERT_TRUE(w.flush().ok());
    ASSERT_TRUE(w.close().ok());
    EXPECT_EQ(w.write("x", 1).code, rt::FileNotOpen);
  }
  // The target already exists with "old" in it; the rename replaces it rather than failing.
  ASSERT_TRUE(rt::renameFile(path("NEW.TMP"), path("REPORT.TXT")).ok());
  EXPECT_EQ(slurp("REPORT.TXT"), "new text");
  EXPECT_FALSE(fs::exists(path("NEW.TMP")));
  EXPECT_EQ(rt::renameFile(path("NEW.TMP"), path("REPORT.TXT")).code, rt::FileNotFound);

  EXPECT_TRUE(rt::removeFile(path("REPORT.TXT")).ok());
  EXPECT_EQ(rt::removeFile(path("REPORT.TXT")).code, rt::FileNotFound);
}

TEST_F(BinaryFileTest, AStatusGoesToTheLastErrorOnlyWhenReported) {
  rt::clearError();
  rt::BinaryFile f;
  rt::FileStatus s = f.openRead(path("MISSING.TXT"));
  EXPECT_EQ(rt::errorCode(), 0);
  s.report();
  EXPECT_EQ(rt::errorCode(), rt::FileNotFound);
  EXPECT_EQ(rt::errorText(), "FILE NOT FOUND");
  // A default status means success, and reporting it resets the last error to 0.
  rt::FileStatus{}.report();
  EXPECT_EQ(rt::errorCode(), 0);

  EXPECT_EQ(rt::systemStatus(ENOSPC).text, "DISK FULL: No space left on device");
  EXPECT_EQ(rt::systemStatus(EROFS).code, rt::AccessDenied);
  size_t got = 0;
  char c;
  // f never opened, since its openRead failed above, so the read is refused with a code of its
  // own.
  EXPECT_EQ(f.readAt(0, &c, 1, got).code, rt::FileNotOpen);
}

}  // namespace

// Cleaning a finished disk report in place: the byte rule, and a replacement
// that either happens whole or leaves the report as it was.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <random>

#include "runtime/clean_text.h"
#include "services/messages.h"
#include "viewer/fix_file.h"
#include "viewer_fixture.h"

namespace {

namespace fs = std::filesystem;

std::string clean(std::string_view in) {
  std::string out(2 * in.size(), '?');
  out.resize(viewer::normaliseLineEnds(in, out.data()));
  return out;
}

TEST(NormaliseLineEnds, TheByteRule) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"a\nb\n", "a\r\nb\r\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\n\rb\n\r", "a\r\nb\r\n"},
      {std::string("BOLD\0\0\0text\n", 12), "BOLDtext\r\n"},
      {"end of report\r\n\x1A", "end of report\r\n"},
      {"no line feed at all", "no line feed at all"},
      {"", ""},
      {"\n\n", "\r\n\r\n"},
      {"\xFF\x84\x0C\t", "\xFF\x84\x0C\t"},  // every other byte as it is
  };
  for (const Case& c : cases) EXPECT_EQ(clean(c.in), c.want) << c.in;

  // Eight bytes at a time: the same as byte by byte, wherever the bytes fall.
  std::mt19937 rng(3);
  const char alphabet[] = {'a', 'Z', ' ', '\0', '\n', '\r', '\x1A', '\x01', '\x09', '\x0B', '\xFF', '\x80'};
  for (int round = 0; round < 200; ++round) {
    std::string in;
    for (size_t n = rng() % 80; n > 0; --n) in += alphabet[rng() % sizeof alphabet];
    std::string want;
    for (char c : in) {
      if (c == '\n') want += "\r\n";
      else if (c != '\0' && c != '\r' && c != '\x1A') want += c;
    }
    ASSERT_EQ(clean(in), want) << "round " << round;
    // The writer's form of the rule, on the whole and in two pieces.
    std::string pieces;
    const size_t cut = in.empty() ? 0 : rng() % in.size();
    rt::appendClean(std::string_view(in).substr(0, cut), pieces);
    rt::appendClean(std::string_view(in).substr(cut), pieces);
    ASSERT_EQ(pieces, want) << "round " << round;
    ASSERT_EQ(rt::needsCleaning(in), want != in) << "round " << round;
  }
}

class FixFileTest : public ViewerTest {
 protected:
  // The names in the current directory, to see that nothing is left behind.
  static std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(".")) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

TEST_F(FixFileTest, TheReportIsReplacedByItsCleanTextKeepingItsPermissions) {
  write("MAY.TXT", "TITLE" + std::string(30, '\0') + "\r\nline\r\n\x1A");
  ASSERT_EQ(chmod("MAY.TXT", 0640), 0);
  rt::setError(rt::FileNotFound);
  EXPECT_TRUE(FIXFILE__("MAY.TXT")) << rt::errorText();
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(slurp("MAY.TXT"), "TITLE\r\nline\r\n");
  struct stat st {};
  ASSERT_EQ(stat("MAY.TXT", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(names(), std::vector<std::string>{"MAY.TXT"});

  // Through a symbolic link the report is replaced where it lies.
  fs::create_directory("RPT");
  write("RPT/JUNE.TXT", "a\nb");
  fs::create_symlink("RPT/JUNE.TXT", "JUNE.TXT");
  EXPECT_TRUE(FIXFILE__("JUNE.TXT")) << rt::errorText();
  EXPECT_TRUE(fs::is_symlink("JUNE.TXT"));
  EXPECT_EQ(slurp("RPT/JUNE.TXT"), "a\r\nb");

  // A DOS name with a directory.
  write("RPT/JULY.TXT", "x\n");
  EXPECT_TRUE(FIXFILE__("RPT\\JULY.TXT")) << rt::errorText();
  EXPECT_EQ(slurp("RPT/JULY.TXT"), "x\r\n");
}

// A report that is clean text already is left as it lies (the same file, not a
// rewritten copy); one byte anywhere that the rule changes, the last byte or
// around the reading's block edges (256 KiB) too, still has it cleaned.
TEST_F(FixFileTest, ACleanReportIsLeftUntouchedAnyOtherIsCleaned) {
  const size_t block = size_t{1} << 18;
  const std::string fill(block - 1, 'x');
  struct Case {
    const char* what;
    std::string text;
    bool clean;
  } cases[] = {
      {"empty", "", true},
      {"lines", "TITLE\r\nline\r\n\f", true},
      {"CR LF across a block edge", fill + "\r\nnext\r\n", true},
      {"one NUL at the very end", "a\r\nb\r\n" + std::string(1, '\0'), false},
      {"Ctrl-Z at the end", "a\r\n\x1a", false},
      {"CR at the very end", "a\r\nb\r", false},
      {"CR CR LF", "a\r\r\n", false},
      {"bare LF", "a\r\nb\n", false},
      {"bare LF just after a block edge", fill + "x\nz", false},
      {"CR at a block edge, no LF after", fill + "\rz", false},
  };
  for (const Case& c : cases) {
    write("R.TXT", c.text);
    struct stat before {};
    ASSERT_EQ(stat("R.TXT", &before), 0);
    EXPECT_TRUE(FIXFILE__("R.TXT")) << c.what << ": " << rt::errorText();
    struct stat after {};
    ASSERT_EQ(stat("R.TXT", &after), 0);
    EXPECT_EQ(after.st_ino == before.st_ino, c.clean) << c.what;
    EXPECT_EQ(slurp("R.TXT"), clean(c.text)) << c.what;
    EXPECT_EQ(names(), std::vector<std::string>{"R.TXT"}) << c.what;
  }
}

TEST_F(FixFileTest, AFailureLeavesTheReportAsItWas) {
  const std::string report(5000, 'r');
  write("BIG.TXT", report + "\n");
  // Writes past 1,000 bytes fail (as on a full disk) for the length of the call.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool fixed = FIXFILE__("BIG.TXT");
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(fixed);
  EXPECT_EQ(rt::errorCode(), rt::StorageError) << rt::errorText();
  EXPECT_EQ(rt::errorText(), "FILE TOO LARGE: File too large");
  EXPECT_EQ(slurp("BIG.TXT"), report + "\n");
  EXPECT_EQ(names(), std::vector<std::string>{"BIG.TXT"}) << "the unfinished clean copy is removed";

  struct Case {
    const char* name;
    int code;
  } cases[] = {{"MISSING.TXT", rt::FileNotFound}, {"LPT1", rt::AccessDenied}, {"PRN", rt::AccessDenied}};
  for (const Case& c : cases) {
    EXPECT_FALSE(FIXFILE__(c.name)) << c.name;
    EXPECT_EQ(rt::errorCode(), c.code) << c.name << ": " << rt::errorText();
  }
  EXPECT_EQ(names(), std::vector<std::string>{"BIG.TXT"});
}

TEST_F(FixFileTest, TheProcedureShowsWhatItFixesAndLeavesTheErrorToTheCaller) {
  write("DISK.TXT", "a\n");
  FIXFILE_("DISK.TXT                      ");
  EXPECT_EQ(rt::errorCode(), 0);
  EXPECT_EQ(slurp("DISK.TXT"), "a\r\n");
  EXPECT_FALSE(statusLineOpen());
  FIXFILE_("GONE.TXT");
  EXPECT_EQ(rt::errorCode(), rt::FileNotFound);
  EXPECT_FALSE(statusLineOpen());
}

}  // namespace

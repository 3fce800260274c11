/*
 * Checks how help text is split into topics and how the program looks them up. The HelpFile tests
 * parse a string directly and inspect titles, lines and duplicates. The ProgramHelpTest cases go
 * through setHelpFile() and helpTopic(), which share one current help file per process, so the
 * fixture gives them a temporary directory and resets the name afterwards. The last test loads the
 * real help file from the source tree.
 */
#include "runtime/help.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

const char* kSample =
    "Preamble: not a topic.\n"
    "  [INDENTED] is not a header: headers start in column 1\n"
    "\n"
    "[VENDTBL] Vendor Table\n"
    "\n"
    "Lists the vendors.\r\n"
    "\tIns adds one.   \n"
    "[see VEN1] a bracketed line is text\n"
    "\n"
    "\n"
    "[ven1]\n"
    "The vendor code.\n"
    "[VEN1] second copy\n"
    "ignored\n"
    "[EMPTY]\n";

TEST(HelpFile, ParsesTopicsTitlesAndText) {
  rt::HelpFile h;
  h.parse(kSample);
  const rt::HelpTopic* t = h.find("VENDTBL");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->title, "Vendor Table");
  // The blank lines after the header and before the next one are not kept as text.
  ASSERT_EQ(t->lines.size(), 3u);
  EXPECT_EQ(t->lines[0], "Lists the vendors.");
  // The tab becomes eight blanks, and the blanks at the end of the line are dropped.
  EXPECT_EQ(t->lines[1], "        Ins adds one.");
  EXPECT_EQ(t->lines[2], "[see VEN1] a bracketed line is text");  // a blank: no id
  const rt::HelpTopic* empty = h.find("EMPTY");
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->lines.empty());
  EXPECT_EQ(h.find("INDENTED"), nullptr);
  ASSERT_EQ(h.topics().size(), 3u);
}

TEST(HelpFile, LookupIsCaseInsensitiveAndFirstCopyWins) {
  rt::HelpFile h;
  h.parse(kSample);
  for (const char* id : {"VEN1", "ven1", "Ven1"}) {
    const rt::HelpTopic* t = h.find(id);
    ASSERT_NE(t, nullptr) << id;
    ASSERT_EQ(t->lines.size(), 1u);
    // "ignored" stands under the second copy and must not be added to the first.
    EXPECT_EQ(t->lines[0], "The vendor code.");
  }
  EXPECT_EQ(h.find("VEN2"), nullptr);
  EXPECT_EQ(h.find(""), nullptr);
  ASSERT_EQ(h.duplicates().size(), 1u);
  EXPECT_EQ(h.duplicates()[0], "VEN1");
}

class ProgramHelpTest : public testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("zeph_help_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    rt::setHelpFile("");
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::string& text) {
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // its path is returned.
    std::ofstream(dir_ / name) << text;
    return (dir_ / name).string();
  }
  fs::path dir_;
};

TEST_F(ProgramHelpTest, FoundMissingTopicAndMissingFileAreDistinct) {
  EXPECT_EQ(rt::helpTopic("VEN1").status, rt::HelpStatus::FileNotFound);  // nothing named yet
  rt::setHelpFile(write("HELP.HLP", "[VEN1] Code\nType the code.\n"));
  rt::HelpLookup found = rt::helpTopic("ven1");
  ASSERT_TRUE(found.found());
  EXPECT_EQ(found.topic.title, "Code");
  EXPECT_EQ(rt::helpTopic("NOPE").status, rt::HelpStatus::TopicNotFound);
  rt::setHelpFile((dir_ / "MISSING.HLP").string());
  EXPECT_EQ(rt::helpTopic("VEN1").status, rt::HelpStatus::FileNotFound);
}

TEST_F(ProgramHelpTest, NamingAgainRereadsTheFile) {
  std::string path = write("HELP.HLP", "[A]\none\n");
  rt::setHelpFile(path);
  ASSERT_TRUE(rt::helpTopic("A").found());
  // This replaces the whole file, so topic A now exists only in what was read before.
  write("HELP.HLP", "[B]\ntwo\n");
  EXPECT_TRUE(rt::helpTopic("A").found());  // kept until named again
  rt::setHelpFile(path);
  EXPECT_FALSE(rt::helpTopic("A").found());
  EXPECT_TRUE(rt::helpTopic("B").found());
}

TEST_F(ProgramHelpTest, BareNameIsLookedForBesideTheProgramThenHere) {
  // The test program's own directory holds no ZZTEST.HLP; the current one will.
  fs::path before = fs::current_path();
  write("ZZTEST.HLP", "[HERE]\ntext\n");
  fs::current_path(dir_);
  // The expected path is canonical because the temporary directory may be reached through a
  // symbolic link.
  EXPECT_EQ(rt::resolveHelpPath("ZZTEST.HLP"), (fs::canonical(dir_) / "ZZTEST.HLP").string());
  rt::setHelpFile("ZZTEST.HLP");
  EXPECT_TRUE(rt::helpTopic("HERE").found());
  // The current directory belongs to the whole process, so it is put back before TearDown()
  // deletes dir_. An ASSERT failing above would skip this line; the checks there are EXPECTs.
  fs::current_path(before);
  EXPECT_EQ(rt::resolveHelpPath("NOWHERE.HLP"), "NOWHERE.HLP");
  EXPECT_EQ(rt::resolveHelpPath("sub/HELP.HLP"), "sub/HELP.HLP");
  EXPECT_FALSE(rt::executableDirectory().empty());
  EXPECT_TRUE(fs::is_directory(rt::executableDirectory()));
}

TEST(ShippedHelpFile, ParsesWithoutDuplicateTopics) {
  rt::HelpFile h;
  ASSERT_TRUE(h.load(ZEPH_SOURCE_DIR "/help/HELP.HLP"));
  // The message is built only on failure, so front() is not called on an empty list.
  EXPECT_TRUE(h.duplicates().empty()) << "duplicate help id: " << h.duplicates().front();
}

}  // namespace

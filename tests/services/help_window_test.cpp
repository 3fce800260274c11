#include "services/help_window.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "runtime/accept.h"
#include "runtime/help.h"
#include "runtime/keys.h"
#include "runtime/screen.h"
#include "support/frame_fixture.h"

namespace {

namespace key = rt::key;
using zeph::kHelpRow;

class HelpWindow : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    std::string text = "preamble\n[SHORT] A Short Topic\nFirst line.\nSecond line.\n[KEYS] Keys\nKey list.\n[LONG]\n";
    for (int i = 1; i <= 40; ++i) text += "Line " + std::to_string(i) + "\n";
    path_ = dir() + "/TEST.HLP";
    std::ofstream(path_) << text;
    rt::setHelpFile(path_);
  }
  void TearDown() override {
    rt::setHelpHook({});
    rt::keyboard().setIdle({}, 0);
    FrameTest::TearDown();
  }
  // Runs `look` at each idle interval (a 0 in the key script).
  void atIdle(std::function<void()> look) { rt::keyboard().setIdle(std::move(look), 1); }
  // The text rows of the window.
  std::string textRow(int i) { return textAt(kHelpRow + i, 3, 20); }
  std::string path_;
};

TEST_F(HelpWindow, ShowsTheTopicAndGivesTheScreenBackAsItWas) {
  rt::Screen& s = rt::screen();
  for (int r = 1; r <= 25; ++r) s.show(r, 1, std::string(80, static_cast<char>('a' + r % 26)), rt::attr(r % 16, r % 8));
  s.setCursor(7, 9);
  const auto before = s.save(1, 1, 25, 80);
  std::string title, first, second, legend;
  bool cursorShown = true;
  atIdle([&] {
    title = row(kHelpRow);
    first = textRow(1);
    second = textRow(2);
    legend = row(kHelpRow + 19);
    cursorShown = headless().cursorVisible();
  });
  keys({0, key::Esc});
  zeph::showHelpWindow("short");
  EXPECT_NE(title.find(" A Short Topic "), std::string::npos) << title;
  EXPECT_EQ(first, "First line.         ");
  EXPECT_EQ(second, "Second line.        ");
  EXPECT_NE(legend.find("Esc: close"), std::string::npos) << legend;
  EXPECT_EQ(legend.find("PgDn"), std::string::npos) << "a short topic does not scroll";
  EXPECT_FALSE(cursorShown);
  EXPECT_TRUE(s.save(1, 1, 25, 80) == before) << "the screen is given back";
  EXPECT_EQ(s.cursorRow(), 7);
  EXPECT_EQ(s.cursorCol(), 9);
  EXPECT_FALSE(keysLeft());
}

TEST_F(HelpWindow, MissingTopicAndMissingFileAreSaid) {
  std::string text;
  atIdle([&] { text = textRow(1); });
  keys({0, 'x'});
  zeph::showHelpWindow("VEN1");
  EXPECT_EQ(text, "No help for VEN1    ");

  rt::setHelpFile(dir() + "/NONE.HLP");
  keys({0, key::Enter});
  zeph::showHelpWindow("VEN1");
  EXPECT_EQ(text, "The help file could ");
  EXPECT_FALSE(keysLeft());
}

TEST_F(HelpWindow, LongTopicScrollsAndAnyOtherKeyCloses) {
  std::vector<std::string> tops;
  atIdle([&] { tops.push_back(textRow(1).substr(0, 8)); });
  keys({0, key::PgDn, 0, key::Down, 0, key::End, 0, key::PgDn, 0, key::Up, 0, key::Home, 0,
        key::PgUp, 0, key::Right});
  zeph::showHelpWindow("LONG");
  const std::vector<std::string> expected = {"Line 1  ", "Line 19 ", "Line 20 ", "Line 23 ",
                                             "Line 23 ", "Line 22 ", "Line 1  ", "Line 1  "};
  EXPECT_EQ(tops, expected);
  EXPECT_FALSE(keysLeft()) << "Right closed the window";
}

TEST_F(HelpWindow, F1InTheWindowShowsTheKeysTopicOnce) {
  std::vector<std::string> texts;
  atIdle([&] { texts.push_back(textRow(1).substr(0, 9)); });
  keys({0, key::F(1), 0, key::F(1)});
  zeph::showHelpWindow("SHORT");
  EXPECT_EQ(texts, (std::vector<std::string>{"First lin", "Key list."}));
  EXPECT_FALSE(keysLeft()) << "F1 on the keys topic closes the window";
}

TEST_F(HelpWindow, F1InAFieldShowsItsTopicAndTheFieldGoesOn) {
  zeph::installHelpWindow();
  rt::ScreenForm form;
  form.setHelp("LONG");
  std::string name, other;
  form.addEntry({5, 10, "@s10", rt::Binding(name), 0, "SHORT"});
  form.addEntry({6, 10, "@s10", rt::Binding(other)});
  std::vector<std::string> seen;
  atIdle([&] { seen.push_back(textRow(1).substr(0, 6)); });
  keys({'A', key::F(1), 0, key::Esc, 'B', key::Enter, key::F(1), 0, key::Esc, key::Enter});
  form.accept();
  form.update(1);
  EXPECT_EQ(form.field(), 1);
  EXPECT_EQ(name.substr(0, 2), "AB") << "Esc closed the window, not the field's edit";
  form.accept();
  EXPECT_EQ(form.field(), 2);
  EXPECT_EQ(seen, (std::vector<std::string>{"First ", "Line 1"})) << "a field without help shows the screen's";
  EXPECT_FALSE(keysLeft());
}

// The help file that ships with the program.
TEST(ShippedHelpFile, HasTheFrameTopicsNoDuplicatesAndFitsTheWindow) {
  rt::HelpFile file;
  ASSERT_TRUE(file.load(std::string(ZEPH_SOURCE_DIR) + "/help/HELP.HLP"));
  EXPECT_TRUE(file.duplicates().empty());
  for (const char* id : {"APMENU", "PAUSEYN", "SAVECHANGES", "KEYS"}) {
    const rt::HelpTopic* t = file.find(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_FALSE(t->lines.empty()) << id;
  }
  for (const rt::HelpTopic& t : file.topics())
    for (const std::string& line : t.lines)
      EXPECT_LE(static_cast<int>(line.size()), zeph::kHelpTextWidth) << t.id << ": " << line;
}

}  // namespace

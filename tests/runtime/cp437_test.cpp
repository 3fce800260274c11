#include "runtime/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace rt::cp437;

// The whole code page as a terminal shows it, typed as characters (not code points)
// so the table in the code is checked against an independent writing of it.
const char* const kScreenRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

std::string allBytes() {
  std::string s;
  for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
  return s;
}

TEST(Cp437, ScreenReadingMatchesTheCodePage) {
  std::string expected;
  for (const char* row : kScreenRows) expected += row;
  EXPECT_EQ(toScreenUtf8(allBytes()), expected);
}

TEST(Cp437, StorageKeepsAsciiAndControlBytesAsThemselves) {
  const std::string ascii = allBytes().substr(0, 128);
  EXPECT_EQ(toStorageUtf8(ascii), ascii);
  std::string high;
  for (int r = 8; r < 16; ++r) high += kScreenRows[r];
  EXPECT_EQ(toStorageUtf8(allBytes().substr(128)), high);
}

TEST(Cp437, BothReadingsDecodeBackToEveryByte) {
  const std::string bytes = allBytes();
  EXPECT_EQ(fromUtf8(toStorageUtf8(bytes)), bytes);
  std::string screen = bytes;
  screen[0] = ' ';  // a NUL shows as a blank
  EXPECT_EQ(fromUtf8(toScreenUtf8(bytes)), screen);
}

TEST(Cp437, ForeignOrMalformedTextBecomesQuestionMarks) {
  struct Case { std::string utf8, cp437; };
  const Case cases[] = {
      {"caf\xC3\xA9", "caf\x82"},        // é is 0x82
      {"\xE2\x82\xAC", "?"},             // € is not in the code page
      {"a\xC3", "a?"},                   // truncated sequence
      {"\xC0\x80", "??"},                // overlong NUL
      {"\xED\xA0\x80x", "???x"},         // surrogate
      {"\xF0\x9F\x98\x80!", "?!"},       // emoji
      {"\xE2\x95\x94\xE2\x95\x90", "\xC9\xCD"},  // ╔═
  };
  for (const Case& c : cases) EXPECT_EQ(fromUtf8(c.utf8), c.cp437) << c.utf8;
}

TEST(Cp437, SingleCharacters) {
  EXPECT_EQ(screenChar(0x10), U'►');
  EXPECT_EQ(screenChar(0x7F), U'⌂');
  EXPECT_EQ(storageChar(0x10), U'\x10');
  EXPECT_EQ(storageChar(0xFB), U'√');
  EXPECT_EQ(byteFor(U'►'), 0x10);
  EXPECT_EQ(byteFor(U'\x10'), 0x10);
  EXPECT_EQ(byteFor(U'€'), std::nullopt);
}

}  // namespace

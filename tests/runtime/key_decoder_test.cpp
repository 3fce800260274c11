// Terminal bytes to key codes, as real terminals send them: the xterm family
// (xterm, VTE, tmux), the Linux console, and both extended encodings
// (modifyOtherKeys `\e[27;m;c~` and CSI u `\e[c;mu`).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/key_decoder.h"
#include "runtime/keys.h"

namespace rt {
namespace {

using F = TerminalFamily;
enum Where { Xterm, Console, Both };

struct Case {
  const char* bytes;
  Where where;
  std::vector<int> keys;
};

std::string printable(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c == 0x1B) out += "\\e";
    else if (c < 0x20 || c >= 0x7F) { char b[8]; snprintf(b, sizeof b, "\\x%02x", c); out += b; }
    else out += static_cast<char>(c);
  }
  return out;
}

void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    if (c.where != Console) {
      EXPECT_EQ(decodeKeys(c.bytes, F::Xterm), c.keys) << "xterm family: " << printable(c.bytes);
    }
    if (c.where != Xterm) {
      EXPECT_EQ(decodeKeys(c.bytes, F::LinuxConsole), c.keys) << "console: " << printable(c.bytes);
    }
  }
}

TEST(KeyDecoder, PlainKeysAndControlBytes) {
  check({
      {"\x1b", Both, {key::Esc}},
      {"\r", Both, {key::Enter}},
      {"\x7f", Both, {key::Backspace}},
      {"\x08", Both, {key::Backspace}},
      {"\t", Both, {key::Tab}},
      {"\x01", Both, {key::Ctrl('A')}},
      {"\x0a", Both, {key::Ctrl('J')}},
      {"\x11\x13\x03", Both, {key::Ctrl('Q'), key::Ctrl('S'), key::Ctrl('C')}},
      {"\x1a", Both, {key::Ctrl('Z')}},
      {"\x1c", Both, {604}},  // Ctrl-backslash
      {"aZ 9~", Both, {'a', 'Z', ' ', '9', '~'}},
  });
  EXPECT_EQ(decodeKeys(std::string_view("\0", 1)), std::vector<int>{key::CtrlSpace});  // Ctrl-Space
}

TEST(KeyDecoder, CursorAndEditingKeys) {
  check({
      {"\x1b[A\x1b[B\x1b[C\x1b[D", Both, {key::Up, key::Down, key::Right, key::Left}},
      {"\x1bOA\x1bOB\x1bOC\x1bOD", Both, {key::Up, key::Down, key::Right, key::Left}},
      {"\x1b[H\x1b[F\x1bOH\x1bOF", Xterm, {key::Home, key::End, key::Home, key::End}},
      {"\x1b[1~\x1b[7~\x1b[4~\x1b[8~", Both, {key::Home, key::Home, key::End, key::End}},
      {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~", Both, {key::Ins, key::Del, key::PgUp, key::PgDn}},
      {"\x1b[Z", Both, {key::ShiftTab}},
      {"\x1b\t", Console, {key::ShiftTab}},
      {"\x1b[1;5H\x1b[1;5F", Xterm, {key::CtrlHome, key::CtrlEnd}},
      {"\x1b[5;5~\x1b[6;5~", Xterm, {key::CtrlPgUp, key::CtrlPgDn}},
      {"\x1b[1;5D\x1b[1;5C", Xterm, {key::CtrlLeft, key::CtrlRight}},
      {"\x1b[7^\x1b[8^\x1b[5^\x1b[6^", Xterm, {key::CtrlHome, key::CtrlEnd, key::CtrlPgUp, key::CtrlPgDn}},
      {"\x1b[1;2A\x1b[1;5B\x1b[3;5~", Xterm, {key::Up, key::Down, key::Del}},  // no code: plain key
      {"\x1b[1;3D", Xterm, {key::Left}},
  });
}

TEST(KeyDecoder, FunctionKeysWithEveryShiftState) {
  check({
      {"\x1bOP\x1bOQ\x1bOR\x1bOS", Xterm, {key::F(1), key::F(2), key::F(3), key::F(4)}},
      {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", Console,
       {key::F(1), key::F(2), key::F(3), key::F(4), key::F(5)}},
      {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~", Both,
       {key::F(5), key::F(6), key::F(7), key::F(8), key::F(9), key::F(10)}},
      {"\x1b[11~\x1b[14~", Both, {key::F(1), key::F(4)}},  // rxvt and old xterm
      {"\x1b[1;2P\x1b[1;2S\x1b[15;2~\x1b[21;2~", Xterm,
       {key::ShiftF(1), key::ShiftF(4), key::ShiftF(5), key::ShiftF(10)}},
      {"\x1b[1;5P\x1b[1;5R\x1b[17;5~\x1b[21;5~", Xterm,
       {key::CtrlF(1), key::CtrlF(3), key::CtrlF(6), key::CtrlF(10)}},
      {"\x1b[1;3Q\x1b[18;3~\x1b[21;3~", Xterm, {key::AltF(2), key::AltF(7), key::AltF(10)}},
      {"\x1b[1;6P\x1b[1;7P", Xterm, {key::CtrlF(1), key::CtrlF(1)}},  // Ctrl wins
      {"\x1bO5P\x1bO2Q", Xterm, {key::CtrlF(1), key::ShiftF(2)}},      // old SS3 form
      {"\x1b[23~\x1b[24~\x1b[25~\x1b[26~\x1b[28~\x1b[29~\x1b[31~\x1b[32~\x1b[33~\x1b[34~",
       Console,
       {key::ShiftF(1), key::ShiftF(2), key::ShiftF(3), key::ShiftF(4), key::ShiftF(5),
        key::ShiftF(6), key::ShiftF(7), key::ShiftF(8), key::ShiftF(9), key::ShiftF(10)}},
  });
}

TEST(KeyDecoder, KeypadStarAndTheOtherKeypadKeysInApplicationMode) {
  check({
      {"\x1bOj", Xterm, {key::KeypadStar}},
      {"\x1bOR", Console, {key::KeypadStar}},
      {"\x1bOR", Xterm, {key::F(3)}},
      {"\x1bOk\x1bOm\x1bOo\x1bOn\x1bOM", Xterm, {'+', '-', '/', '.', key::Enter}},
      {"\x1bOl\x1bOS\x1bOQ\x1bOn\x1bOM", Console, {'+', '-', '/', '.', key::Enter}},
      {"\x1bOp\x1bOt\x1bOy", Both, {'0', '4', '9'}},
      {"\x1bOP", Console, {}},  // Num Lock
      {"\x1b[57411u", Xterm, {key::KeypadStar}},  // kitty
  });
}

TEST(KeyDecoder, AltAsEscPrefix) {
  check({
      {"\x1b" "a\x1b" "Z", Both, {key::Alt('A'), key::Alt('Z')}},
      {"\x1bm\x1bM", Both, {key::Ctrl('M'), key::Ctrl('M')}},   // Alt-M: the Ctrl-M fallback
      {"\x1b" "b\x1b" "B", Both, {key::KeypadStar, key::KeypadStar}},  // Alt-B: the keypad "*" fallback
      {"\xe2", Both, {key::KeypadStar}},                         // the same with 8-bit Meta
      {"\x1b[27;3;98~\x1b[98;3u", Xterm, {key::KeypadStar, key::KeypadStar}},
      {"\x1b\r", Both, {key::CtrlEnter}},                        // Alt-Enter: Ctrl-Enter
      {"\x1b\x7f", Both, {key::ShiftBackspace}},                 // Alt-Backspace
      {"\x1b\x01", Both, {key::Ctrl('A')}},                      // Ctrl wins over Alt
      {"\x1b.", Both, {key::Esc, '.'}},                          // Alt means nothing here
      {"\x1b\x1b", Both, {key::Esc, key::Esc}},
      {"\x1b\x1b[A", Both, {key::Up}},
      {"\x1b\x1b[15~", Xterm, {key::AltF(5)}},
      {"\xe1", Both, {key::Alt('A')}},                           // 8-bit Meta
  });
}

TEST(KeyDecoder, ModifyOtherKeysAndCsiU) {
  struct Pair { const char* mok; const char* csiu; int key; };
  const std::vector<Pair> pairs{
      {"\x1b[27;5;13~", "\x1b[13;5u", key::CtrlEnter},
      {"\x1b[27;2;13~", "\x1b[13;2u", key::ShiftEnter},
      {"\x1b[27;5;27~", "\x1b[27;5u", key::CtrlEsc},
      {"\x1b[27;2;27~", "\x1b[27;2u", key::ShiftEsc},
      {"\x1b[27;2;127~", "\x1b[127;2u", key::ShiftBackspace},
      {"\x1b[27;5;109~", "\x1b[109;5u", key::Ctrl('M')},
      {"\x1b[27;5;105~", "\x1b[105;5u", key::Ctrl('I')},
      {"\x1b[27;5;104~", "\x1b[104;5u", key::Ctrl('H')},
      {"\x1b[27;5;91~", "\x1b[91;5u", 512 + '['},
      {"\x1b[27;5;97~", "\x1b[97;5u", key::Ctrl('A')},
      {"\x1b[27;6;65~", "\x1b[97;6u", key::Ctrl('A')},
      {"\x1b[27;3;97~", "\x1b[97;3u", key::Alt('A')},
      {"\x1b[27;4;65~", "\x1b[97;4u", key::Alt('A')},
      {"\x1b[27;3;109~", "\x1b[109;3u", key::Ctrl('M')},
      {"\x1b[27;3;13~", "\x1b[13;3u", key::CtrlEnter},
      {"\x1b[27;5;32~", "\x1b[32;5u", key::CtrlSpace},
      {"\x1b[27;2;9~", "\x1b[9;2u", key::ShiftTab},
      {"\x1b[27;2;65~", "\x1b[97;2u", 'A'},
      {"\x1b[27;1;13~", "\x1b[13u", key::Enter},
      {"\x1b[27;1;27~", "\x1b[27u", key::Esc},
      {"\x1b[27;5;49~", "\x1b[49;5u", '1'},  // no code for Ctrl-1: the character
  };
  for (const Pair& p : pairs) {
    EXPECT_EQ(decodeKeys(p.mok), std::vector<int>{p.key}) << printable(p.mok);
    EXPECT_EQ(decodeKeys(p.csiu), std::vector<int>{p.key}) << printable(p.csiu);
  }
  // kitty's sub-parameters and lock bits (Caps Lock 64, Num Lock 128) change nothing.
  EXPECT_EQ(decodeKeys("\x1b[97:65;69u"), std::vector<int>{key::Ctrl('A')});
  EXPECT_EQ(decodeKeys("\x1b[13;133u"), std::vector<int>{key::CtrlEnter});
}

// kitty's keyboard protocol in its "disambiguate" mode (foot and WezTerm send the
// same): what each key sends there. Enter, Tab, Backspace and text stay as they
// were; keys with Ctrl or Alt, Esc and the keypad's keys without a character
// come as CSI u.
TEST(KeyDecoder, KittyKeyboardProtocol) {
  check({
      {"\x1b[27u", Xterm, {key::Esc}},  // no pause needed
      {"\x1b[27;5u\x1b[27;2u\x1b[27;3u", Xterm, {key::CtrlEsc, key::ShiftEsc, key::Esc}},
      {"\r\t\x7f", Xterm, {key::Enter, key::Tab, key::Backspace}},
      {"\x1b[13;5u\x1b[13;2u\x1b[13;3u", Xterm, {key::CtrlEnter, key::ShiftEnter, key::CtrlEnter}},
      {"\x1b[109;5u\x1b[109;3u", Xterm, {key::Ctrl('M'), key::Ctrl('M')}},
      {"\x1b[97;5u\x1b[122;7u\x1b[97;3u\x1b[97;4u", Xterm,
       {key::Ctrl('A'), key::Ctrl('Z'), key::Alt('A'), key::Alt('A')}},
      {"\x1b[105;5u\x1b[32;5u", Xterm, {key::Ctrl('I'), key::CtrlSpace}},  // Ctrl-I is not Tab here
      {"\x1b[9;2u\x1b[127;3u\x1b[127;5u", Xterm, {key::ShiftTab, key::ShiftBackspace, key::Backspace}},
      {"\x1b[P\x1b[Q\x1b[13~\x1b[S\x1b[1;5P\x1b[15;3~", Xterm,
       {key::F(1), key::F(2), key::F(3), key::F(4), key::CtrlF(1), key::AltF(5)}},
      {"\x1b[50;3u\x1b[55;3u", Xterm, {27}},  // Alt-digits compose
      // The keypad: "*" and the keys without a character; digits with Num Lock are text.
      {"\x1b[57411u\x1b[57414u\x1b[57414;5u", Xterm, {key::KeypadStar, key::Enter, key::CtrlEnter}},
      {"\x1b[57417u\x1b[57418u\x1b[57419u\x1b[57420u", Xterm, {key::Left, key::Right, key::Up, key::Down}},
      {"\x1b[57421u\x1b[57422u\x1b[57423u\x1b[57424u\x1b[57425u\x1b[57426u", Xterm,
       {key::PgUp, key::PgDn, key::Home, key::End, key::Ins, key::Del}},
      {"\x1b[57423;5u\x1b[57422;5u", Xterm, {key::CtrlHome, key::CtrlPgDn}},
      {"\x1b[57409u\x1b[57410u\x1b[57412u\x1b[57413u\x1b[57399u\x1b[57408u", Xterm,
       {'.', '/', '-', '+', '0', '9'}},
      {"\x1b[57427u\x1b[57376u\x1b[57441;2u" "z", Xterm, {'z'}},  // keypad Begin, F13, Shift alone: no code
  });
}

// The answer to the keyboard-protocol query is not a key; the decoder hands it
// over once.
TEST(KeyDecoder, TheKeyboardProtocolAnswerIsTakenOnce) {
  KeyDecoder d;
  EXPECT_EQ(d.takeProtocolAnswer(), -1);
  d.feed("a\x1b[?1u" "b");
  EXPECT_EQ(d.next(), 'a');
  EXPECT_EQ(d.next(), 'b');
  EXPECT_EQ(d.takeProtocolAnswer(), 1);
  EXPECT_EQ(d.takeProtocolAnswer(), -1);
  d.feed("\x1b[?u");
  EXPECT_EQ(d.next(), 0);
  EXPECT_EQ(d.takeProtocolAnswer(), 0);
  d.feed("\x1b[?1;2c");  // another reply (primary attributes) is no answer
  EXPECT_EQ(d.next(), 0);
  EXPECT_EQ(d.takeProtocolAnswer(), -1);
}

TEST(KeyDecoder, FallbacksForKeysTheTerminalCannotSend) {
  check({
      {"\x1b[23~", Xterm, {key::ShiftEnter}},  // F11
      {"\x1b[24~", Xterm, {key::ShiftEsc}},    // F12
  });
}

TEST(KeyDecoder, Utf8TextBecomesCodePage437) {
  check({
      {"é", Both, {130}},
      {"Ç£½ñ", Both, {128, 156, 171, 164}},
      // Not in code page 437: a key of its own, so that the field can beep.
      {"€漢a", Both, {key::Untypable, key::Untypable, 'a'}},
      {"łó😀", Both, {key::Untypable, 162, key::Untypable}},
      {"►", Both, {key::Untypable}},  // a glyph of a control code is not typed text
      {"\x1b[322;2u", Xterm, {key::Untypable}},  // Shift-ł in CSI u
      {"\x1b[57428u" "a", Xterm, {'a'}},          // a kitty key the program has no code for
      {"\xc3(", Both, {key::Alt('C'), '('}},  // not UTF-8: 8-bit Meta
  });
}

TEST(KeyDecoder, AltDigitsComposeACharacterCode) {
  check({
      {"\x1b" "2\x1b" "7", Both, {27}},
      {"\x1b" "1\x1b" "3\x1b" "0" "x", Both, {130, 'x'}},
      {"\x1b" "6\x1b" "5" "\r", Both, {'A', key::Enter}},
      {"\x1b\x1bOr\x1b\x1bOw", Both, {27}},  // Alt on the application keypad
      {"\x1b" "0", Both, {}},                // 0 gives nothing
      {"\x1b" "2\x1b" "5\x1b" "6", Both, {}},  // 256 wraps to 0
  });
}

TEST(KeyDecoder, UnknownAndCutSequencesAreDroppedWithoutLosingKeys) {
  check({
      {"\x1b[?1;2c" "a", Both, {'a'}},     // a terminal's reply, not a key
      {"\x1b[<0;10;5M" "b", Both, {'b'}},  // mouse report
      {"\x1b[I\x1b[O" "c", Both, {'c'}},   // focus in/out
      {"\x1b[99~" "d", Both, {'d'}},
      {"\x1b[1;5\r", Both, {key::Enter}},  // cut short by a key
      {"\x1b[", Both, {key::Esc, '['}},
      {"\x1bO", Both, {key::Alt('O')}},
  });
}

TEST(KeyDecoder, ALoneEscWaitsForThePauseAndSequencesMaySplitAcrossReads) {
  KeyDecoder d;
  d.feed("\x1b");
  EXPECT_EQ(d.next(), 0);
  EXPECT_EQ(d.pendingTimeoutMs(), KeyDecoder::kEscTimeoutMs);
  d.feed("[1;");
  EXPECT_EQ(d.next(), 0);
  d.feed("5D\x1b");
  EXPECT_EQ(d.next(), key::CtrlLeft);
  EXPECT_EQ(d.next(), 0);
  d.expire();
  EXPECT_EQ(d.next(), key::Esc);
  EXPECT_EQ(d.pendingTimeoutMs(), -1);
  d.feed("\xc3");  // first half of é
  EXPECT_EQ(d.next(), 0);
  d.feed("\xa9");
  EXPECT_EQ(d.next(), 130);
}

TEST(KeyDecoder, ComposedCodeWaitsForTheLongerPause) {
  KeyDecoder d;
  d.feed("\x1b" "6");
  EXPECT_EQ(d.next(), 0);
  EXPECT_EQ(d.pendingTimeoutMs(), KeyDecoder::kComposeTimeoutMs);
  d.feed("\x1b" "6");
  EXPECT_EQ(d.next(), 0);
  d.expire();
  EXPECT_EQ(d.next(), 'B');
}

TEST(KeyDecoder, FamilyComesFromTerm) {
  EXPECT_EQ(terminalFamilyOf("linux"), F::LinuxConsole);
  EXPECT_EQ(terminalFamilyOf("linux-16color"), F::LinuxConsole);
  EXPECT_EQ(terminalFamilyOf("xterm-256color"), F::Xterm);
  EXPECT_EQ(terminalFamilyOf("tmux-256color"), F::Xterm);
  EXPECT_EQ(terminalFamilyOf(nullptr), F::Xterm);
}

}  // namespace
}  // namespace rt

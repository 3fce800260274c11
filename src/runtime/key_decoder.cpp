#include "runtime/key_decoder.h"

#include <cstring>

#include "runtime/cp437.h"
#include "runtime/keys.h"

namespace rt {
namespace {

constexpr size_t kMaxSequence = 32;  // longer without a final byte: garbage, dropped

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

Mods modsOf(int param) {  // xterm modifier parameter: 1 + bit mask
  Mods m;
  if (param < 2) return m;
  const int bits = param - 1;
  m.shift = bits & 1;
  m.alt = bits & 2;
  m.ctrl = bits & 4;
  return m;
}

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
int upper(int c) { return c >= 'a' && c <= 'z' ? c - 32 : c; }

// Named keys with modifiers: the codes the key list has, else the plain key.
int named(int base, Mods m) {
  switch (base) {
    case key::Left: return m.ctrl ? key::CtrlLeft : base;
    case key::Right: return m.ctrl ? key::CtrlRight : base;
    case key::Home: return m.ctrl ? key::CtrlHome : base;
    case key::End: return m.ctrl ? key::CtrlEnd : base;
    case key::PgUp: return m.ctrl ? key::CtrlPgUp : base;
    case key::PgDn: return m.ctrl ? key::CtrlPgDn : base;
    case key::Tab: return m.shift && !m.ctrl ? key::ShiftTab : base;
    case key::Enter:
      return m.ctrl || m.alt ? key::CtrlEnter : m.shift ? key::ShiftEnter : base;
    case key::Esc: return m.ctrl ? key::CtrlEsc : m.shift ? key::ShiftEsc : base;
    case key::Backspace: return m.shift || m.alt ? key::ShiftBackspace : base;
    default: break;
  }
  if (base >= key::F(1) && base <= key::F(10)) {
    const int n = base - key::F(0);
    return m.ctrl ? key::CtrlF(n) : m.alt ? key::AltF(n) : m.shift ? key::ShiftF(n) : base;
  }
  return base;
}

// The code of a typed character (code page 437); Untypable for a character the
// code page has no printable byte for, 0 for an ASCII control.
int charCode(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<int>(c);
  if (c < 0x80) return 0;
  auto b = cp437::byteFor(c);
  return b && key::isPrintable(*b) && *b >= 0x80 ? *b : key::Untypable;
}

// kitty's codes for keys without a character lie in Unicode's private use area.
bool isFunctionalCode(int c) { return c >= 0xE000 && c <= 0xF8FF; }

// A control byte as a key (0x00..0x1F less Esc, and 0x7F).
int controlKey(uint8_t b) {
  switch (b) {
    case 0x00: return key::CtrlSpace;
    case 0x08: case 0x7F: return key::Backspace;
    case 0x09: return key::Tab;
    case 0x0D: return key::Enter;
    default: return 512 + '@' + b;  // Ctrl-A 577 .. Ctrl-Z 602, Ctrl-\ 604 .. Ctrl-_ 607
  }
}

// The key of a ~-terminated number (`\e[5~`), or 0.
int tildeKey(int n, TerminalFamily family) {
  switch (n) {
    case 1: case 7: return key::Home;
    case 2: return key::Ins;
    case 3: return key::Del;
    case 4: case 8: return key::End;
    case 5: return key::PgUp;
    case 6: return key::PgDn;
    case 11: case 12: case 13: case 14: case 15: return key::F(n - 10);
    case 17: case 18: case 19: case 20: case 21: return key::F(n - 11);
    default: break;
  }
  if (family == TerminalFamily::LinuxConsole) {
    // Shift-F1..F10 arrive as F11..F20.
    static constexpr int kShifted[] = {23, 24, 25, 26, 28, 29, 31, 32, 33, 34};
    for (int i = 0; i < 10; ++i)
      if (kShifted[i] == n) return key::ShiftF(i + 1);
    return 0;
  }
  if (n == 23) return key::ShiftEnter;  // F11: the fallback for Shift-Enter
  if (n == 24) return key::ShiftEsc;    // F12: the fallback for Shift-Esc
  return 0;
}

}  // namespace

TerminalFamily terminalFamilyOf(const char* term) {
  return term && std::strncmp(term, "linux", 5) == 0 ? TerminalFamily::LinuxConsole
                                                      : TerminalFamily::Xterm;
}

void KeyDecoder::feed(std::string_view bytes) { buf_.append(bytes); }

int KeyDecoder::next() {
  while (out_.empty() && !buf_.empty())
    if (parseOne(false) == Parse::Incomplete) break;
  if (out_.empty()) return 0;
  const int k = out_.front();
  out_.pop_front();
  return k;
}

int KeyDecoder::pendingTimeoutMs() const {
  if (!buf_.empty()) return kEscTimeoutMs;
  return composeDigits_ > 0 ? kComposeTimeoutMs : -1;
}

void KeyDecoder::expire() {
  const bool onlyCompose = buf_.empty();
  while (!buf_.empty()) parseOne(true);
  if (onlyCompose) flushCompose();
}

void KeyDecoder::flushCompose() {
  if (composeDigits_ == 0) return;
  const int code = composeValue_ % 256;
  composeValue_ = composeDigits_ = 0;
  if (code != 0) out_.push_back(code);
}

void KeyDecoder::emit(int key, bool altDigit, int digit) {
  if (altDigit) {
    composeValue_ = composeValue_ * 10 + digit;
    if (++composeDigits_ == 3) flushCompose();
    return;
  }
  if (key == 0) return;  // nothing the program knows: no effect on composing either
  flushCompose();
  out_.push_back(key);
}

KeyDecoder::Parse KeyDecoder::parseOne(bool final) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(buf_[i]); };
  const auto consume = [&](size_t n) { buf_.erase(0, n); };

  // A character typed with modifiers (modifyOtherKeys, CSI u).
  const auto emitChar = [&](int c, Mods m) {
    switch (c) {
      case 13: return emit(named(key::Enter, m));
      case 27: return emit(named(key::Esc, m));
      case 9: return emit(named(key::Tab, m));
      case 8: case 127: return emit(named(key::Backspace, m));
      // kitty's keypad keys (its keyboard protocol).
      case 57399: case 57400: case 57401: case 57402: case 57403:  // keypad 0..9
      case 57404: case 57405: case 57406: case 57407: case 57408:
        c = '0' + (c - 57399);
        break;
      case 57409: c = '.'; break;
      case 57410: c = '/'; break;
      case 57411: return emit(key::KeypadStar);
      case 57412: c = '-'; break;
      case 57413: c = '+'; break;
      case 57414: return emit(named(key::Enter, m));
      case 57415: c = '='; break;
      case 57416: c = ','; break;
      case 57417: return emit(named(key::Left, m));
      case 57418: return emit(named(key::Right, m));
      case 57419: return emit(named(key::Up, m));
      case 57420: return emit(named(key::Down, m));
      case 57421: return emit(named(key::PgUp, m));
      case 57422: return emit(named(key::PgDn, m));
      case 57423: return emit(named(key::Home, m));
      case 57424: return emit(named(key::End, m));
      case 57425: return emit(key::Ins);
      case 57426: return emit(key::Del);
      default: break;
    }
    if (c == ' ') return emit(m.ctrl ? key::CtrlSpace : ' ');
    if (c < 0x20) return emit(controlKey(static_cast<uint8_t>(c)));
    if (m.ctrl) {
      if (isLetter(c) || (c >= '[' && c <= '_')) return emit(512 + upper(c));
      if (c == '@') return emit(key::CtrlSpace);
    }
    if (m.alt && !m.ctrl) {
      if (c == 'm' || c == 'M') return emit(key::Ctrl('M'));  // the Ctrl-M fallback, everywhere
      if (c == 'b' || c == 'B') return emit(key::KeypadStar);  // the keypad "*" fallback, everywhere
      if (isLetter(c)) return emit(key::Alt(static_cast<char>(c)));
      if (c >= '0' && c <= '9') return emit(0, true, c - '0');
    }
    if (m.shift && c >= 'a' && c <= 'z') c -= 32;
    if (c < 0 || c > 0x10FFFF || isFunctionalCode(c)) return;  // a key the program has no code for
    emit(charCode(static_cast<char32_t>(c)));
  };

  const uint8_t b = at(0);

  if (b >= 0x80) {  // UTF-8 text, or a terminal's 8-bit Meta
    size_t len = b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
    size_t have = 1;
    while (len && have < len && have < buf_.size() && (at(have) & 0xC0) == 0x80) ++have;
    if (len && have == len) {
      char32_t cp = b & (len == 2 ? 0x1F : len == 3 ? 0x0F : 0x07);
      for (size_t i = 1; i < len; ++i) cp = (cp << 6) | (at(i) & 0x3F);
      consume(len);
      emit(charCode(cp));
      return Parse::Done;
    }
    if (len && have == buf_.size() && !final) return Parse::Incomplete;
    consume(1);
    if (isLetter(b & 0x7F)) emitChar(b & 0x7F, Mods{false, true, false});
    return Parse::Done;
  }

  if (b != 0x1B) {
    consume(1);
    emit(b < 0x20 || b == 0x7F ? controlKey(b) : b);
    return Parse::Done;
  }

  // Esc: a key by itself only when nothing follows within the pause.
  if (buf_.size() == 1) {
    if (!final) return Parse::Incomplete;
    consume(1);
    emit(key::Esc);
    return Parse::Done;
  }

  size_t start = 1;  // where '[' or 'O' would be
  Mods extra;
  if (at(1) == 0x1B) {  // Esc Esc: Alt with a sequence (\e\e[A), or Esc and what follows
    if (buf_.size() == 2 && !final) return Parse::Incomplete;
    if (buf_.size() >= 3 && (at(2) == '[' || at(2) == 'O')) {
      start = 2;
      extra.alt = true;
    } else {
      consume(1);
      emit(key::Esc);
      return Parse::Done;
    }
  }

  const uint8_t intro = at(start);
  if (intro == '[' || intro == 'O') {
    size_t i = start + 1;
    // Linux console function keys: \e[[A .. \e[[E.
    if (intro == '[' && i < buf_.size() && at(i) == '[') {
      if (i + 1 >= buf_.size()) {
        if (!final) return Parse::Incomplete;
        consume(buf_.size());
        return Parse::Done;
      }
      const uint8_t f = at(i + 1);
      consume(i + 2);
      if (f >= 'A' && f <= 'E') emit(named(key::F(f - 'A' + 1), extra));
      return Parse::Done;
    }
    // Parameters, intermediates, final byte.
    std::vector<int> params;
    int current = -1;
    bool sub = false;
    char privateMarker = 0;
    size_t j = i;
    for (; j < buf_.size(); ++j) {
      const uint8_t c = at(j);
      if (c >= '0' && c <= '9') {
        if (!sub) current = (current < 0 ? 0 : current) * 10 + (c - '0');
        if (current > 1000000) current = 1000000;
      } else if (c == ';') {
        params.push_back(current);
        current = -1;
        sub = false;
      } else if (c == ':') {
        sub = true;  // kitty sub-parameters: only the first counts
      } else if (c >= '<' && c <= '?') {
        if (!privateMarker) privateMarker = static_cast<char>(c);
      } else if (c >= 0x20 && c <= 0x2F) {
        // intermediate: allowed, no meaning here
      } else {
        break;
      }
      if (intro == 'O' && !(c >= '0' && c <= '9')) break;  // SS3 takes digits only
    }
    if (j >= buf_.size()) {
      if (!final && buf_.size() < kMaxSequence) return Parse::Incomplete;
      if (final && j == i) {  // Esc and '[' or 'O' typed quickly: Alt-O, or Esc and '['
        consume(intro == 'O' ? i : 1);
        emit(intro == 'O' ? key::Alt('O') : key::Esc);
        return Parse::Done;
      }
      consume(buf_.size());  // cut off or garbage
      return Parse::Done;
    }
    const uint8_t fin = at(j);
    if (fin < 0x20 || fin == 0x7F) {  // a key byte cuts the sequence short: keep the key
      consume(j);
      return Parse::Done;
    }
    consume(j + 1);
    params.push_back(current);
    if (intro == '[' && privateMarker == '?' && fin == 'u') {  // the keyboard protocol's answer
      protocolAnswer_ = params[0] < 0 ? 0 : params[0];
      return Parse::Done;
    }
    if (fin < 0x40 || fin > 0x7E || privateMarker) return Parse::Done;  // not a key
    const auto param = [&](size_t k, int dflt) {
      return k < params.size() && params[k] >= 0 ? params[k] : dflt;
    };
    const bool console = family_ == TerminalFamily::LinuxConsole;

    if (intro == 'O') {
      Mods m = modsOf(param(0, 1));
      m.alt = m.alt || extra.alt;
      const auto keypadChar = [&](int c) {
        if (m.alt && c >= '0' && c <= '9') return emit(0, true, c - '0');
        emit(c);
      };
      switch (fin) {
        case 'A': return emit(named(key::Up, m)), Parse::Done;
        case 'B': return emit(named(key::Down, m)), Parse::Done;
        case 'C': return emit(named(key::Right, m)), Parse::Done;
        case 'D': return emit(named(key::Left, m)), Parse::Done;
        case 'H': return emit(named(key::Home, m)), Parse::Done;
        case 'F': return emit(named(key::End, m)), Parse::Done;
        case 'M': return emit(named(key::Enter, m)), Parse::Done;
        case 'P': if (!console) emit(named(key::F(1), m)); return Parse::Done;  // console: Num Lock
        case 'Q': return console ? keypadChar('/') : emit(named(key::F(2), m)), Parse::Done;
        case 'R': return console ? emit(key::KeypadStar) : emit(named(key::F(3), m)), Parse::Done;
        case 'S': return console ? keypadChar('-') : emit(named(key::F(4), m)), Parse::Done;
        case 'j': return emit(key::KeypadStar), Parse::Done;
        case 'k': return keypadChar('+'), Parse::Done;
        case 'l': return keypadChar(console ? '+' : ','), Parse::Done;
        case 'm': return keypadChar('-'), Parse::Done;
        case 'n': return keypadChar('.'), Parse::Done;
        case 'o': return keypadChar('/'), Parse::Done;
        case 'X': return keypadChar('='), Parse::Done;
        default: break;
      }
      if (fin >= 'p' && fin <= 'y') keypadChar('0' + (fin - 'p'));
      return Parse::Done;
    }

    Mods m = modsOf(param(1, 1));
    m.alt = m.alt || extra.alt;
    switch (fin) {
      case 'A': emit(named(key::Up, m)); break;
      case 'B': emit(named(key::Down, m)); break;
      case 'C': emit(named(key::Right, m)); break;
      case 'D': emit(named(key::Left, m)); break;
      case 'H': emit(named(key::Home, m)); break;
      case 'F': emit(named(key::End, m)); break;
      case 'Z': emit(key::ShiftTab); break;
      case 'P': emit(named(key::F(1), m)); break;
      case 'Q': emit(named(key::F(2), m)); break;
      case 'R': emit(named(key::F(3), m)); break;
      case 'S': emit(named(key::F(4), m)); break;
      case 'u': {
        Mods um = modsOf(param(1, 1));
        um.alt = um.alt || extra.alt;
        emitChar(param(0, 0), um);
        break;
      }
      case '~': case '^': case '$': case '@': {
        const int n = param(0, 0);
        if (fin == '^') m.ctrl = true;                    // rxvt: Ctrl
        if (fin == '$') m.shift = true;                   // rxvt: Shift
        if (fin == '@') m.ctrl = m.shift = true;          // rxvt: Ctrl-Shift
        if (n == 27 && params.size() >= 3) {              // modifyOtherKeys
          Mods km = modsOf(param(1, 1));
          km.alt = km.alt || extra.alt;
          emitChar(param(2, 0), km);
        } else {
          const int k = tildeKey(n, family_);
          if (k) emit(named(k, m));
        }
        break;
      }
      default: break;  // keypad centre, focus reports and the like: not keys
    }
    return Parse::Done;
  }

  // Alt with an ordinary byte.
  const uint8_t c = intro;
  if (c >= 0x80) {  // Alt with a non-ASCII character: take the Esc alone
    consume(1);
    emit(key::Esc);
    return Parse::Done;
  }
  switch (c) {
    case '\r': consume(2); emit(key::CtrlEnter); return Parse::Done;      // Alt-Enter fallback
    case '\t': consume(2); emit(key::ShiftTab); return Parse::Done;       // Linux console Shift-Tab
    case 0x7F: case 0x08: consume(2); emit(key::ShiftBackspace); return Parse::Done;
    default: break;
  }
  if (c < 0x20) {  // Ctrl with Alt: Ctrl wins
    consume(2);
    emit(controlKey(c));
    return Parse::Done;
  }
  if (isLetter(c) || (c >= '0' && c <= '9')) {
    consume(2);
    emitChar(c, Mods{false, true, false});
    return Parse::Done;
  }
  // Alt has no meaning with other characters: Esc, then the character.
  consume(1);
  emit(key::Esc);
  return Parse::Done;
}

int KeyDecoder::takeProtocolAnswer() {
  const int flags = protocolAnswer_;
  protocolAnswer_ = -1;
  return flags;
}

std::vector<int> decodeKeys(std::string_view bytes, TerminalFamily family) {
  KeyDecoder d(family);
  d.feed(bytes);
  std::vector<int> keys;
  for (;;) {
    for (int k; (k = d.next()) != 0;) keys.push_back(k);
    if (d.pendingTimeoutMs() < 0) break;
    d.expire();
  }
  return keys;
}

}  // namespace rt

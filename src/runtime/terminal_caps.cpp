#include "runtime/terminal_caps.h"

#include <cctype>

#include <curses.h>
#include <term.h>
// term.h names every capability as a macro; some are names of our members too.
#undef bell
#undef columns
#undef lines

namespace rt {
namespace {

// A capability without its padding ($<5>, $<2*/>): the delays old hardware
// terminals needed after a command, which an emulator does not, and which
// would otherwise reach the terminal as text.
std::string stringCap(const char* name) {
  const char* s = tigetstr(const_cast<char*>(name));
  if (s == nullptr || s == reinterpret_cast<const char*>(-1)) return {};
  std::string out;
  for (const char* p = s; *p;) {
    if (p[0] == '$' && p[1] == '<') {
      const char* q = p + 2;
      while (std::isdigit(static_cast<unsigned char>(*q)) || *q == '.' || *q == '*' || *q == '/') ++q;
      if (*q == '>' && q > p + 2) {
        p = q + 1;
        continue;
      }
    }
    out += *p++;
  }
  return out;
}

}  // namespace

std::optional<TerminalCaps> TerminalCaps::load(const char* term, int fd, std::string* why) {
  const std::string name = term ? term : "$TERM";
  int status = 0;
  if (setupterm(const_cast<char*>(term), fd, &status) != OK) {
    if (why) *why = "cannot use terminal type " + name;
    return std::nullopt;
  }
  TerminalCaps c;
  c.cup = stringCap("cup");
  c.setaf = stringCap("setaf");
  c.setab = stringCap("setab");
  c.sgr0 = stringCap("sgr0");
  c.bold = stringCap("bold");
  c.blink = stringCap("blink");
  c.reverse = stringCap("rev");
  c.enterScreen = stringCap("smcup");
  c.leaveScreen = stringCap("rmcup");
  c.clear = stringCap("clear");
  c.hideCursor = stringCap("civis");
  c.showCursor = stringCap("cnorm");
  c.bell = stringCap("bel");
  c.ich1 = stringCap("ich1");
  c.ich = stringCap("ich");
  c.smir = stringCap("smir");
  c.rmir = stringCap("rmir");
  c.ech = stringCap("ech");
  const int colours = tigetnum(const_cast<char*>("colors"));
  c.colours = (colours >= 8 && !c.setaf.empty() && !c.setab.empty()) ? colours : 0;
  c.lines = tigetnum(const_cast<char*>("lines"));
  c.columns = tigetnum(const_cast<char*>("cols"));
  c.autoMargin = tigetflag(const_cast<char*>("am")) > 0;
  c.eatsNewline = tigetflag(const_cast<char*>("xenl")) > 0;
  c.erasesInColour = tigetflag(const_cast<char*>("bce")) > 0;
  del_curterm(set_curterm(nullptr));
  // A terminal that cannot place the cursor (TERM=dumb, an editor's shell
  // window) would get the screen as one long run of text: refuse it plainly.
  if (c.cup.empty()) {
    if (why) *why = "terminal type " + name + " cannot place the cursor; a full-screen terminal is needed";
    return std::nullopt;
  }
  return c;
}

std::string TerminalCaps::moveTo(int row, int col) const { return tiparm(cup.c_str(), row, col); }

std::string TerminalCaps::foreground(int n) const { return setaf.empty() ? std::string() : tiparm(setaf.c_str(), n); }

std::string TerminalCaps::background(int n) const { return setab.empty() ? std::string() : tiparm(setab.c_str(), n); }

std::string TerminalCaps::erase(int n) const { return ech.empty() ? std::string() : tiparm(ech.c_str(), n); }

std::string TerminalCaps::insertOne(const std::string& utf8) const {
  if (!ich1.empty()) return ich1 + utf8;
  if (!ich.empty()) return tiparm(ich.c_str(), 1) + utf8;
  if (!smir.empty() && !rmir.empty()) return smir + utf8 + rmir;
  return {};
}

}  // namespace rt

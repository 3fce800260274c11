/*
 * Defines the program-wide variables and their reset; the groups take their initial values from
 * their member initialisers, so resetGlobals assigns fresh ones.
 */
#include "services/globals.h"

MemGroup Mem;
BrowseGroup Browse;
FormGroup Form;
MenuGroup Menu;
AccessGroup Access;
MsgGroup Msg;
KeysGroup Keys;
ClockGroup Clock;
RptGroup Rpt;
TagGroup Tag;

std::string sSingleMulti{kSingleMultiInitial};
int16_t AcceptKey = 280;
int16_t RejectKey = 279;

void resetGlobals() {
  Mem = MemGroup{};
  Browse = BrowseGroup{};
  Form = FormGroup{};
  Menu = MenuGroup{};
  Access = AccessGroup{};
  Msg = MsgGroup{};
  Keys = KeysGroup{};
  Clock = ClockGroup{};
  Rpt = RptGroup{};
  Tag = TagGroup{};
  sSingleMulti = std::string(kSingleMultiInitial);
  // Repeats the literals of the definitions above: change both together, or a reset differs from
  // start-up.
  AcceptKey = 280;
  RejectKey = 279;
}

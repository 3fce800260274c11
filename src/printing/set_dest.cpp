/*
 * Prepares the codes first and settles the output name second. Only the screen destination can
 * return false; the two programming errors do not return at all.
 */
#include "printing/set_dest.h"

#include <string>

#include "printing/random_file.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"
#include "services/procedures.h"

namespace {

void prepareCodes(std::string_view name) {
  // A name with no procedure is simply skipped.
  if (zeph::Procedure p = zeph::findProcedure(name)) p();
}

bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

[[noreturn]] void programmingError(std::string_view message) {
  PAUSEMSG_(message, Msg.Justify, Msg.PauseBeep, Msg.AlarmFore, Msg.AlarmBack);
  GODOS(1);
}

}  // namespace

bool SETDEST_(uint8_t destination) {
  switch (destination) {
    case 1:
      prepareCodes("INITPC_PRN_");
      if (blank(Mem.Device)) Mem.Device = "PRN";
      return true;
    case 2: {
      prepareCodes("INITPC_VIEW_");
      // A name still reserved is kept, so a repeated call before its release reuses the file. A
      // printer or disk name left from an earlier pass is not reserved and gets replaced.
      if (!blank(Mem.Device) && isRandomFileReserved(Mem.Device)) return true;
      std::string name = RANDOMFILE_();
      if (name.empty()) return false;
      Mem.Device = name;
      return true;
    }
    case 3:
      prepareCodes("INITPC_DISK_");
      if (blank(Mem.Device)) programmingError("Filename missing from Mem:Device");
      return true;
    default:
      programmingError("Invalid call to SetDest_()");
  }
}

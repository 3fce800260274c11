#include "program/clean_report.h"

#include "printing/random_file.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "viewer/view_routines.h"

namespace zeph {

void CLEANRPT_(uint8_t destination) {
  switch (destination) {
    case 3:
      FIXFILE__(Mem.Device);
      CHKERR("CLNRPT_/9");
      break;
    case 2:
      releaseRandomFile(Mem.Device);
      break;
    default:
      break;
  }
}

}  // namespace zeph

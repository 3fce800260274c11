/*
 * Finishes a report according to where it was sent, working on the file named by Mem.Device;
 * destinations other than 2 and 3 are left alone.
 */
#include "program/clean_report.h"

#include <cerrno>
#include <cstring>

#include "printing/random_file.h"
#include "runtime/errors.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "viewer/view_routines.h"
#include "viewer/viewer.h"

namespace zeph {

void CLEANRPT_(uint8_t destination) {
  switch (destination) {
    case 3:
      FIXFILE__(Mem.Device);
      CHKERR("CLNRPT_/9");
      break;
    case 2: {
      VIEW_(Mem.Device);
      rt::clearError();  // the viewer has shown its own errors
      if (isRandomFileReserved(Mem.Device)) {
        // Cleared first so that a value left by an earlier call is not taken for this removal's
        // failure; a file already gone (ENOENT) is no error.
        errno = 0;
        if (!releaseRandomFile(Mem.Device) && errno != ENOENT && errno != 0)
          rt::setError(rt::AccessDenied, std::string(rt::standardErrorText(rt::AccessDenied)) + ": cannot remove " +
                                             Mem.Device + ": " + std::strerror(errno));
      }
      CHKERR("CLNRPT_/11");
      break;
    }
    default:
      break;
  }
}

}  // namespace zeph

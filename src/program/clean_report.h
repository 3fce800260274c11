// CLEANRPT_: the end of a report pass, by destination.
//  3 Disk:    the report rewritten as clean text in place (FIXFILE__); a
//             failure goes to CHKERR ("CLNRPT_/9").
//  2 Screen:  the output shown in the viewer (VIEW_), then removed; a failed
//             removal goes to CHKERR ("CLNRPT_/11"). Only a name this station
//             reserved (RANDOMFILE_) is removed, so no station deletes
//             another's report.
//  1 Printer: nothing (the pass's job has gone to the spooler).
// It lives with the program because it joins two subsystems, the report
// destination and the viewer.
#pragma once
#include <cstdint>

namespace zeph {

void CLEANRPT_(uint8_t destination);

}  // namespace zeph

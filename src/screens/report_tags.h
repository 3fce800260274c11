// The tag check of a report that can be limited to tagged records, built on
// the tag calls the program puts in force (services/tag_lookup.h), so that no
// report includes the tagging subsystem.
//
//   d.tags = screens::reportTags(1, [] { return Mem.TagOnly != "N"; });
//
// The check opens the tag file when the run opens its files and closes it
// with them (the open and close that match, so a caller's open tag file stays
// open). For every record read, `limited()` says whether this run prints
// tagged records only; when it does, the record is kept only when it is
// tagged in `table`. Not limited (or `limited` empty), every record is kept
// and the tag file is not asked.
//
// Cost: the first record that needs the answer reads the table's tags once
// (zeph::listTagged, one read per tag); every record is then one lookup in
// memory, so a run over a million records with ten tags reads ten tags, not a
// million. The tags read hold for the whole run (its copies included): only
// this station's owner changes them, and not while its report runs.
//
// Table 0 is "no tagging": nothing is tagged there, so a run limited to it
// prints no record.
#pragma once
#include <cstdint>
#include <functional>

#include "screens/report.h"

namespace screens {

TagCheck reportTags(int16_t table, std::function<bool()> limited);

}  // namespace screens

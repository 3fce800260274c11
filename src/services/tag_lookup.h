// Tags as the layers below the tagging subsystem ask them: a report limited to
// tagged records asks, for every record it reads, whether the record is tagged
// in the report's tag table. The calls belong to the tagging subsystem (OPENTF_,
// CLOSETF_, GETTAG_, tags/tags.h); they take arguments and return a value, so
// the by-name table (procedures.h) cannot carry them. The program puts the
// tagging subsystem's calls in force at start; tests put stand-ins of their own.
//
// Contract of the calls:
//  - open / close frame a run that asks about many records: the tag file is
//    opened once (OPENTF_) and closed by the close that matches the open that
//    opened it (CLOSETF_); `openedHere` carries that between the two.
//  - tagged(table, pointer): whether the record with that record number
//    (POINTER) is tagged in tag table `table` by this station's owner (the
//    user logged on, or the station: tags/tags.h). GETTAG_: one read of the
//    tag file per question.
//  - list(table, pointers): every record number tagged in `table` by this
//    station's owner, appended in no particular order (TAG_ 8 and 9): one read
//    per tag, for a run that asks about more records than there are tags.
//  - Table 0 means "no tagging": nothing is ever tagged there, and it is
//    answered without the tag file. A tag table is a number its procedures
//    agree on: 1 is the vendor print module's, which the vendor list and the
//    mailing labels print from.
//  - Read errors other than "not tagged" and the end of the tags are the
//    tagging subsystem's to report (CHKERR).
//
// A call not in force (nullptr) is a build without tags: open and close do
// nothing and no record is tagged. A report should go through
// screens::reportTags (screens/report_tags.h), which builds its tag check on
// these calls.
#pragma once
#include <cstdint>
#include <vector>

namespace zeph {

struct TagLookup {
  void (*open)(int32_t& openedHere) = nullptr;
  void (*close)(int32_t& openedHere) = nullptr;
  bool (*tagged)(int16_t table, int32_t pointer) = nullptr;
  void (*list)(int16_t table, std::vector<int32_t>& pointers) = nullptr;
};

// Puts `calls` in force (the program at start; a test with stand-ins, and {}
// to take them away again).
void setTagLookup(const TagLookup& calls);
const TagLookup& tagLookup();

// The calls in force, each answering as a build without tags when not set.
void openTags(int32_t& openedHere);
void closeTags(int32_t& openedHere);
bool isTagged(int16_t table, int32_t pointer);
void listTagged(int16_t table, std::vector<int32_t>& pointers);

}  // namespace zeph

// Record tagging: tags on records of any data file, kept apart from the records
// in the tag file TagFile_ (prefix TF_, data/records.h), one tag per owner, tag
// table and record pointer. A tag table is a number a procedure picks for its
// own set of tags (1 the vendor print module and the vendor list, 2 the mailing
// labels); table 0 means "no tagging" and holds nothing.
//
// Owners. A tag belongs to the user logged on (Mem.User). With nobody logged on
// (Mem.User 0, as with security off) it belongs to this station instead: station
// number Tag.StationBase + n (100001, 100002 ...), beyond every user number
// (user numbers are SHORTs, -1 the master logon), where n is the lowest station
// slot free among the stations running on the tag file (runtime/station_slot.h).
// So one station's clearing never touches the tags another station is about to
// print. A station's own tags go when it ends (ENDTAGS_, at the program's end;
// not after a fatal error); those of a station that died go when the next
// station claims its slot, before that station writes a tag of its own.
//
// Every call opens the tag file around its work unless it is open already: a
// procedure that asks about many records (a report calling GETTAG_ per record)
// opens it first with OPENTF_ and closes it with CLOSETF_ at its end.
//
// Guarantees:
//  - Single tag writes (TAG_ 5, 6, 7, SETTAG_) and the clears (TAG_ 2, NEWTAG_)
//    lock the whole tag file while they run; TAG_ 10 locks it until TAG_ 11 and
//    keeps it open in between, its writes one durable unit at TAG_ 11. A lock
//    waits at most Tag.LockSeconds for another station's; then the operation
//    says "Tag file in use by another station", changes nothing and returns
//    blank, and lastTagRefusal() is TagRefusal::InUse. It never writes unlocked.
//  - Tag values that are numbers (the sequence numbers a procedure gives its tags
//    in the order it sets them) are stored right-aligned in TF_.VAL's 5
//    characters, so that TF_.VALKEY lists 9 before 10. A number above 99,999 is
//    refused: "No more tags: the sequence stops at 99,999", nothing is written,
//    blank is returned and lastTagRefusal() is TagRefusal::Full. Other text is
//    stored as given (cut to 5).
//  - TAG_ 8 and 9 list a table's pointers in TF_.VALKEY order (by value, equal
//    values by record number). 9 goes on after the tag 8 or 9 last returned,
//    whether or not the file was closed in between, and also when that tag was
//    deleted meanwhile. End of file and a tag of another owner or table end the
//    list quietly (blank, no error left set); any other read error goes to
//    CHKERR.
//  - Clearing deletes by key range (RecordFile::removeMatching), so it ends
//    however many tags there are; the status line counts the tags deleted.
//  - Unexpected file errors go to CHKERR with a location of their own. Invalid
//    actions and missing tables are programming errors: a message in the error
//    colours, then the program ends with exit code 1.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// OPENTF_: opens the tag file (OPEN_, created silently when missing) unless it is
// open already; openedHere tells whether this call opened it. The tag file keeps
// its own share mode letter (Tag.Mode, taken from sSingleMulti on first use) and
// creation policy (Mem.TagCreatePolicy), put in place only for the open.
void OPENTF_(int32_t& openedHere);
// CLOSETF_: closes the tag file if the matching OPENTF_ opened it.
void CLOSETF_(int32_t& openedHere);

// TAG_(action, table, pointer, value): returns a STRING(10).
//   1  nothing                                   blank
//   2  clears every table of this owner          blank
//   3  clears `table` (NEWTAG_)                   blank
//   4  is `pointer` tagged? (GETTAG_)             the mark or blank
//   5  tags `pointer` with `value`                the mark when added, blank when it was tagged (value renewed)
//   6  untags `pointer`                           the mark when a tag was removed, else blank
//   7  flips `pointer` (a new tag takes `value`)  the mark when now tagged, blank when now untagged
//   8  first pointer of `table`                   the pointer as text, blank when none
//   9  next pointer of `table`                    the pointer as text, blank at the end
//  10  begins a batch: lock, keep open, one unit  the mark when the batch is in force, blank when refused
//  11  ends the batch: write, unlock, close       blank
// Actions 5 to 9 return blank for table 0; 5, 6 and 7 need a pointer ("Missing
// POINTER paramter in call to Tag_()" and blank without one). Another action is
// a programming error ("Invalid Call To Tag_()").
std::string TAG_(int16_t action, int16_t table = 0, int32_t pointer = 0, std::string_view value = "");

// SETTAG_: tags `pointer` in `table` with `value`, adding or renewing the tag.
// Table or pointer 0: "Invalid call to SetTag_()", a programming error.
void SETTAG_(int16_t table, int32_t pointer, std::string_view value = "");
// NEWTAG_: deletes this owner's tags in `table` ("Clearing Tags: n" on the
// status line). Table 0: "Invalid call to NewTag_()", a programming error.
void NEWTAG_(int16_t table);
// GETTAG_: the tag mark when `pointer` is tagged in `table`, else blank; table 0
// is blank at once, without opening the file.
std::string GETTAG_(int16_t table, int32_t pointer);

// ENDTAGS_: at the station's end, deletes the tags it owns as a station (none
// when a user is logged on) and gives its station slot back.
void ENDTAGS_();

namespace tags {

// GETTAG_ as a yes or no, and the pointers TAG_ 8 and 9 list for `table`
// (appended to `pointers`), as the reports ask them (services/tag_lookup.h).
bool isTagged(int16_t table, int32_t pointer);
void listTagged(int16_t table, std::vector<int32_t>& pointers);

// The owner of this station's tags now: Mem.User, or the station number.
int32_t owner();

enum class TagRefusal { None, InUse, Full };
// Why the last TAG_, SETTAG_ or NEWTAG_ changed nothing, if it was refused.
TagRefusal lastTagRefusal();

// The stored form of a tag value (above) in `stored`; false when it is refused
// (a number above 99,999).
bool storedTagValue(std::string_view value, std::string& stored);

inline constexpr int kValueWidth = 5;
inline constexpr int32_t kLastSequence = 99999;
inline constexpr std::string_view kInUseMessage = "Tag file in use by another station";
inline constexpr std::string_view kFullMessage = "No more tags: the sequence stops at 99,999";

}  // namespace tags

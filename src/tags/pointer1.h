// POINTER1 (ZEPH27), the vendor print module: the vendors as cards, three to a
// page in vendor-code order, where the user tags the vendors the vendor list
// and the labels are to print, then F5 opens their dialog (CUSTLISTF, called by
// name; until this build has it, F5 says "Printing is not available yet" on the
// status line). The tags are table 1 of the tag file (tags.h), numbered in the
// order they are set (the run's tag sequence, from 0 at entry and after untag
// all).
//
// Keys (the Tag settings; the bar moves to the next card after the one-vendor
// keys while Tag.AdvanceAfterTag is 1):
//   Ctrl-T / Ctrl-U / Ctrl-F   tag / untag / flip the highlighted vendor
//   Alt-T / Alt-U / Alt-F      tag / untag / flip every vendor
// Guarantees:
//  - Entering clears this owner's tags of table 1 (Tag.ClearOnEntry), so every
//    card starts untagged.
//  - The tag keys act only on a highlighted vendor that is still on file: on an
//    empty list, off the list, or when the vendor vanished, nothing is tagged.
//  - Tag all and flip all run as one batch (TAG_ 10 ... 11): the tag file is
//    locked and written once at the end. Their count shows on the status line
//    at most about every 100 ms and at the end; Esc (or RejectKey) stops them,
//    keeping what was done. A batch refused ("Tag file in use by another
//    station") changes nothing. A sequence that would pass 99,999 stops the run
//    there with "No more tags: the sequence stops at 99,999", keeping what was
//    done.
//  - The city line shows the ZIP as #####-####, leading zeros kept and an
//    extension of 0000 dropped (data/zip_text.h).
//  - Nothing is added, changed or deleted: Ins, Del, Ctrl-C and Ctrl-M are not
//    answered, Enter changes nothing, and with no vendors the module says
//    "There are no records available" and leaves.
#pragma once
#include <cstdint>

void POINTER1();

namespace tags {
// How far the last tag-all or flip-all of POINTER1 got (for its callers' tests
// and the benchmark): vendors handled, status-line messages shown, stopped by Esc.
struct BatchReport {
  int64_t handled = 0;
  int64_t messages = 0;
  bool stopped = false;
};
const BatchReport& lastBatchReport();
}  // namespace tags

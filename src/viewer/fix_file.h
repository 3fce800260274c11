// Clean-up of a finished disk report: the text with NULs (what printer codes
// become on disk), carriage returns and Ctrl-Z removed, and every line feed
// written as carriage return plus line feed, so the file is plain DOS text.
//
// Guarantees of fixFile:
//  - A report that is clean text already (its own clean form: no NUL or
//    Ctrl-Z, each CR and LF together as CR LF) is read once and left as it is:
//    not rewritten, not renamed.
//  - The clean text is written to a new file of its own in the report's
//    directory (created exclusively under a name no other run uses), made
//    durable, and then renamed over the report in one step: at every moment the
//    report's name holds either the old report or the whole clean one.
//  - The clean report keeps the report's permission bits. A report reached by a
//    symbolic link is replaced where it lies; the link stays.
//  - On any failure the new file is removed and the report is left as it was;
//    the status says what failed.
#pragma once
#include <string>
#include <string_view>

#include "runtime/binary_file.h"

namespace viewer {

// The byte rule (runtime/clean_text.h, here for whole blocks): writes the clean form of `in` to `out`, which must have room
// for 2 * in.size() bytes; returns the bytes written.
size_t normaliseLineEnds(std::string_view in, char* out);

// Cleans the report at host path `path` in place.
rt::FileStatus fixFile(const std::string& path);

}  // namespace viewer

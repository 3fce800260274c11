/*
 * Handles what the engines share around their data files: OpenFiles opens them in a fixed order,
 * keeps each OPEN_ result and gives it back to CLOSE_, and readHeading fetches the heading text.
 */
#include "screens/procedure.h"

#include <algorithm>

#include "data/open_files.h"
#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "services/globals.h"

namespace screens {

void OpenFiles::open(const std::vector<FileUse>& files, const FileUse& own, bool withControl) {
  std::vector<FileUse> order = files;
  const auto listed = [&](const rt::RecordFile* f) {
    return std::any_of(order.begin(), order.end(), [f](const FileUse& u) { return u.file == f; });
  };
  if (own.file && !listed(own.file)) order.push_back(own);
  // The search covers the file just added too, so an own file that is CONTROL is not opened twice.
  if (withControl && !listed(&CONTROL)) order.push_back({&CONTROL, &Mem.ControlOpen, "CONTROL"});
  for (const FileUse& u : order) {
    opened_.push_back({u, 0});
    Opened& o = opened_.back();
    OPEN_(*u.file, *u.openFlag, o.here, u.file->buffer(), u.name);
  }
}

void OpenFiles::close() {
  for (auto it = opened_.rbegin(); it != opened_.rend(); ++it) CLOSE_(*it->use.file, *it->use.openFlag, it->here);
  opened_.clear();
}

std::string readHeading(const HeadingDef& h) {
  CONTROL.get(int64_t{1});
  // Any read error is cleared, and CON emptied so no earlier text shows.
  if (rt::errorCode() != rt::NoError) {
    rt::clearError();
    CON.clear();
  }
  return rt::center(CON.HEADING.get(), h.width);
}

}  // namespace screens

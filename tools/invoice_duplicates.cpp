/*
 * Finds groups of stored invoices that share vendor and number. firstRepeat yields one repeating
 * record at a time, these are collected under the record they repeat, and each group is then read
 * again for its order numbers and sorted. Failure at any stage returns an empty found with error
 * set.
 */
#include "invoice_duplicates.h"

#include <algorithm>
#include <map>

#include "data/records_defs.h"
#include "runtime/errors.h"
#include "runtime/sqlite_values.h"
#include "tool_files.h"

StoredDuplicates storedDuplicateInvoices() {
  StoredDuplicates out;
  ToolFile f(data::orderapDef());
  if (std::string e = f.open(rt::OpenMode::Shared); !e.empty()) {
    out.error = e;
    out.keysDiffer = rt::errorCode() == rt::KeysMustBeRebuilt;
    return out;
  }
  const rt::FileDef& def = f.def();
  const int key = def.keyIndex("INVOICE"), vendor = def.fieldIndex("CUS_CODE");
  const int number = def.fieldIndex("INVOICENUM"), order = def.fieldIndex("ORDER");
  // Each repeating record under the first record of its vendor and number.
  std::map<int64_t, std::vector<int64_t>> repeats;
  for (int64_t from = 1;;) {
    const rt::RecordFile::Repeat r = f.file().firstRepeat(key, {vendor}, from);
    if (rt::errorCode() != 0) {
      out.error = lastError();
      return out;
    }
    if (r.record == 0) break;
    repeats[r.earlier].push_back(r.record);
    // Resuming one past the repeat moves the scan on; if records 3, 7 and 9 match, the map ends
    // with 7 and 9 under 3.
    from = r.record + 1;
  }
  for (const auto& [first, later] : repeats) {
    DuplicateInvoice d;
    for (size_t i = 0; i <= later.size(); ++i) {
      f.file().get(i == 0 ? first : later[i - 1]);
      if (rt::errorCode() != 0) {
        out.error = lastError();
        out.found.clear();
        return out;
      }
      d.orders.push_back(f.rec().getInt(order));
    }
    // Vendor and number come from the last record read, which is enough since the whole group
    // shares them.
    rt::sqlite::storageText(f.rec().getString(vendor), d.vendor);
    d.invoice = f.rec().getInt(number);
    out.found.push_back(std::move(d));
  }
  // Vendor codes in the order of their stored text (bytes of UTF-8), as keys order them.
  std::sort(out.found.begin(), out.found.end(), [](const DuplicateInvoice& a, const DuplicateInvoice& b) {
    return a.vendor != b.vendor ? a.vendor < b.vendor : a.invoice < b.invoice;
  });
  return out;
}

/*
 * Totals one vendor's invoices, tests a total against the DUE field's limit and formats cents as
 * text. The summing positions on the vendor key, then reads forward until the code changes or the
 * file ends. A failed read returns early with its error code and text.
 */
#include "data/records_vendor_due.h"

#include "runtime/errors.h"

namespace data {

DueSum sumVendorDue(rt::RecordFile& orderap, OrderapRecord& or2, std::string_view codeText) {
  or2.CUS_CODE = codeText;
  // Copied out because each next() reads another record into or2.
  const std::string code = or2.CUS_CODE.get();   // padded as the key compares it
  DueSum r;
  auto failed = [&] {
    r.code = rt::errorCode();
    r.text = rt::errorText();
    return r;
  };
  orderap.setAtValue(OrderapRecord::CUST_KEY);
  if (rt::errorCode() != 0) return failed();
  for (;;) {
    orderap.next();
    if (rt::errorCode() == rt::RecordNotAvailable) break;   // the end of the file
    if (rt::errorCode() != 0) return failed();
    ++r.reads;
    if (or2.CUS_CODE.get() != code) break;                 // the first invoice of the next vendor
    ++r.invoices;
    const int64_t amount = or2.AMTDUE.scaled();
    // On overflow the builtin stores the wrapped sum, so it is replaced; amount's sign gives the
    // direction, since only operands of like sign overflow.
    if (__builtin_add_overflow(r.cents, amount, &r.cents)) {
      r.cents = amount > 0 ? INT64_MAX : INT64_MIN;
      break;
    }
  }
  rt::clearError();
  return r;
}

bool fitsVendorDue(int64_t cents) {
  const int64_t limit = rt::decimalLimit(vendorsDef().fields[static_cast<size_t>(vendorsDef().fieldIndex("DUE"))]);
  return cents <= limit && cents >= -limit;
}

std::string moneyText(int64_t cents) {
  const bool negative = cents < 0;
  // Negating as unsigned keeps INT64_MIN defined.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(cents) : static_cast<uint64_t>(cents);
  std::string whole = std::to_string(magnitude / 100);
  // For 1234567, commas go in at 4 and then 1, giving 1,234,567.
  for (int i = static_cast<int>(whole.size()) - 3; i > 0; i -= 3) whole.insert(static_cast<size_t>(i), ",");
  const unsigned fraction = static_cast<unsigned>(magnitude % 100);
  return (negative ? "-" : "") + whole + "." + static_cast<char>('0' + fraction / 10) +
         static_cast<char>('0' + fraction % 10);
}

}  // namespace data

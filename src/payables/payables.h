// Payables transactions: the payment history table PAYMENT (ZEPH21) and the
// payment form PAYMENTUP (ZEPH22), descriptions over the table and form engines.
//
//  - PAYMENT lists every payment in invoice-number order (IN2.INVOICE); its
//    locator takes the digits of an invoice number. Ins (and Ctrl-M, each
//    payment in turn, and Ctrl-C, pre-filled from the highlighted payment)
//    stores a placeholder with the next receipt number first (receipts.h) and
//    opens the form to complete it; a form left without saving removes it.
//  - PAYMENTUP takes the vendor (on file, else chosen with VENDOR2), the invoice
//    (on file, else chosen with MAN from the vendor's open invoices), date,
//    amount, method and the check's details, shows the invoice's new amount due,
//    writes the payment and hands it to SALESPOST, which applies it to the
//    invoice and the vendor's balance. F5 calls HISTORY and F7 CHECKS. MAN,
//    HISTORY, CHECKS and SALESPOST are called by name (services/procedures.h).
//  - Money is computed in cents; an amount whose new amount due or whose
//    invoice's amount paid would not fit its field is refused on the amount.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

namespace payables {
void PAYMENT();
void PAYMENTUP();

// The window of the payment table (screen row and column of its top-left corner).
inline constexpr int kTableRow = 1, kTableCol = 1;
// The payment form's window.
inline constexpr int kFormRow = 4, kFormCol = 1;

// On the status line while a delete waits for its Enter: a deleted payment is
// not taken back from its invoice (a purge of old payments relies on that).
inline constexpr std::string_view kDeleteKeepsInvoice = "Deleting leaves the invoice and the vendor's balance as they are";

// A copy-add's payment for the next PAYMENTUP to start from (its receipt number
// replaced by the placeholder's): the placeholder on disk stays a cleared record
// so that it is always recognisable as one. Taken by that form.
void setNextPaymentCopy(std::vector<uint8_t> record);
}  // namespace payables

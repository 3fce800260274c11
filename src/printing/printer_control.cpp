/*
 * Turns the codes of one printer record, held in the shared buffer PC_, into the form a report's
 * destination needs, and opens and closes the file behind it. The three INITPC_ routines go
 * through prepare(), which checks the record size and then walks the fields by number with
 * codeField(). The printer's record must already be in PC_ when they run, and must be read again
 * before another destination is prepared, since the screen and disk forms overwrite the codes.
 */
#include "printing/printer_control.h"

#include <array>
#include <cctype>

#include "data/open_files.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/native.h"

namespace printing {
namespace {

constexpr std::array<std::string_view, kCodeCount> kNames = {
    "10 Chars Per Inch", "12 Chars Per Inch", "15 Chars Per Inch", "6 Lines Per Inch", "8 Lines Per Inch",
    "Bold On",           "Bold Off",          "Italics On",        "Italics Off",      "Underline On",
    "Underline Off",     "Custom 1",          "Custom 2",          "Custom 3",         "Custom 4",
    "Custom 5",          "Custom 6",          "Custom 7",          "Custom 8"};

// The size guard of the three preparations.
void checkRecordSize() {
  if (Rpt.PrnCtlSize == kRecordSize && PC_.size() == kRecordSize) return;
  PAUSEMSG_("You have changed the PrnCtl_ file!", Msg.Justify, Msg.PauseBeep, Msg.AlarmFore, Msg.AlarmBack);
  GODOS(1);
}

template <class Make>
void prepare(Make make) {
  // The check comes before the first assignment, so a buffer with another layout is never altered.
  checkRecordSize();
  for (int k = 1; k <= kCodeCount; ++k) {
    rt::StringField& f = codeField(PC_, k);
    f = make(k, f.get());
  }
}

}  // namespace

// The pointers stand in the order of kNames, so number k means the same code in both. k is not
// checked here: callers pass 1 to 19.
rt::StringField& codeField(PrnCtlRecord& rec, int k) {
  rt::StringField* const fields[kCodeCount] = {
      &rec.CPI_10,  &rec.CPI_12,    &rec.CPI_15,     &rec.LPI_6,        &rec.LPI_8,
      &rec.BOLDON,  &rec.BOLDOFF,   &rec.ITALICSON,  &rec.ITALICSOFF,   &rec.UNDERLINEON,
      &rec.UNDERLINEOFF, &rec.CUSTOM1, &rec.CUSTOM2, &rec.CUSTOM3,      &rec.CUSTOM4,
      &rec.CUSTOM5, &rec.CUSTOM6,   &rec.CUSTOM7,    &rec.CUSTOM8};
  return *fields[k - 1];
}

const rt::StringField& codeField(const PrnCtlRecord& rec, int k) {
  return codeField(const_cast<PrnCtlRecord&>(rec), k);   // only read
}

std::string_view codeName(int k) { return k >= 1 && k <= kCodeCount ? kNames[static_cast<size_t>(k - 1)] : ""; }

std::string marker(int k) { return std::string(1, static_cast<char>(k)) + std::string(kCodeSize - 1, '\xFF'); }

bool preparedCode(const PrnCtlRecord& rec, int k) {
  const std::string v = codeField(rec, k).get();
  if (v.size() != static_cast<size_t>(kCodeSize)) return false;
  // A code that fills all 30 bytes gets no NUL from INITPC_PRN_, but it is then still the stored
  // code, so there is nothing to tell apart.
  if (v.back() == '\0') return true;
  const unsigned char first = static_cast<unsigned char>(v.front());
  // Any marker from 1 to 19 counts, not just the one for k.
  return first >= 1 && first <= kCodeCount && v.find_first_not_of('\xFF', 1) == std::string::npos;
}

int firstPreparedCode(const PrnCtlRecord& rec) {
  for (int k = 1; k <= kCodeCount; ++k)
    if (preparedCode(rec, k)) return k;
  return 0;
}

std::string printerDevice(std::string_view port) {
  while (!port.empty() && port.front() == ' ') port.remove_prefix(1);
  while (!port.empty() && port.back() == ' ') port.remove_suffix(1);
  // Setting bit 0x20 folds ASCII letters to lower case: " lpt2 " gives "LPT2", while "LPT4" fails
  // the digit test and gives "PRN".
  if (port.size() == 4 && (port[0] | 0x20) == 'l' && (port[1] | 0x20) == 'p' && (port[2] | 0x20) == 't' &&
      port[3] >= '1' && port[3] <= '3')
    return std::string("LPT") + port[3];
  return "PRN";
}

}  // namespace printing

void OPENPC_(int32_t& openedHere) {
  // Cleared before the early return, so a caller that found the file open does not close it
  // through CLOSEPC_.
  openedHere = 0;
  if (Rpt.PrnCtlOpen) return;
  const uint8_t globalPolicy = Mem.CreatePolicy;
  Mem.CreatePolicy = Mem.PrnCtlCreatePolicy;
  OPEN_(PrnCtl_, Rpt.PrnCtlOpen, openedHere, PC_, "PrnCtl_");
  Mem.CreatePolicy = globalPolicy;
}

void CLOSEPC_(int32_t& openedHere) { CLOSE_(PrnCtl_, Rpt.PrnCtlOpen, openedHere); }

void INITPC_PRN_() {
  printing::prepare([](int, std::string v) {
    while (!v.empty() && v.back() == ' ') v.pop_back();
    // ESC, "E" and 28 blanks become those two bytes and 28 NULs; a blank field becomes 30 NULs. A
    // second run changes nothing, because the field no longer ends in a blank.
    v.resize(printing::kCodeSize, '\0');
    return v;
  });
}

void INITPC_VIEW_() {
  printing::prepare([](int k, const std::string&) { return printing::marker(k); });
}

void INITPC_DISK_() {
  printing::prepare([](int, const std::string&) { return std::string(printing::kCodeSize, '\0'); });
}

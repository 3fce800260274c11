/*
 * Opens, repairs, creates and closes the record files, and keeps two flags in step for each: the
 * program-wide one that says the file is open, and the caller's own that says who must close it.
 * An open request tries the file in the mode the station runs in and then acts on the run time's
 * error code. Each repair step is followed by a check that ends the program on failure, so a
 * caller that gets control back can use the file. A start-up pass sends the main files through the
 * same path.
 */
#include "data/open_files.h"

#include <string>

#include "data/records.h"
#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/justify.h"
#include "services/messages.h"
#include "services/native.h"
#include "services/prompts.h"

namespace {

// The name as the messages show it: the 12-character parameter, blank-padded.
std::string paddedName(std::string_view name) {
  // Longer names are cut to 12 characters and shorter ones filled up, so "SHIP" is followed by
  // eight blanks in a message.
  std::string n(name.substr(0, 12));
  n.resize(12, ' ');
  return n;
}

std::string withoutTrailingBlanks(std::string_view name) {
  const size_t end = name.find_last_not_of(' ');
  // A name of blanks only gives an empty string; leading blanks are kept.
  return end == std::string_view::npos ? std::string() : std::string(name.substr(0, end + 1));
}

void markOpened(uint8_t& openFlag, int32_t& openedHere, rt::Record& record) {
  // With openedHere at 1 the caller's CLOSE_ will really close the file.
  openedHere = 1;
  openFlag = 1;
  record.clear();
}

// Asks about a missing file unless the caller may create it silently.
void askToCreate(std::string_view name, uint8_t createSilently) {
  // Policy 2 overrides a silent create: WARNCREATE_ is then called and ends the program. With
  // policy 0 it returns at once, so the file is created without a question even when
  // createSilently is 0.
  if (!(createSilently && Mem.CreatePolicy != 2)) WARNCREATE_(name);
}

// Multi-user: the file is shared; keys are rebuilt only under exclusive access.
void openShared(rt::RecordFile& file, uint8_t& openFlag, int32_t& openedHere, rt::Record& record,
                std::string_view name, uint8_t createSilently) {
  const bool blankName = trimBlanks(name).empty();
  const std::string shown = paddedName(name);
  file.open(rt::OpenMode::Shared);
  switch (rt::errorCode()) {
    case rt::KeysMustBeRebuilt: {
      file.close();
      file.open(rt::OpenMode::Exclusive);
      const int code = rt::errorCode();
      // KeysMustBeRebuilt is as good as NoError here: the exclusive open got through to the keys,
      // which are still to be rebuilt. Another code is taken to mean that exclusive access was
      // refused.
      if (code != rt::NoError && code != rt::KeysMustBeRebuilt) {
        PAUSEMSG_(std::string("Exclusive Access Required ") +
                  (blankName ? "To Rebuild Keys" : "To Rebuild Keys For " + shown));
        GODOS(1);
      }
      openStatusLine();
      SETMESSAGE_(blankName ? "Rebuilding Key Files" : "Rebuilding Key Files for " + shown);
      file.close();
      file.build();
      // The check after the close covers the rebuild too: its error is kept
      // when the close itself succeeds.
      const int buildError = rt::errorCode();
      const std::string buildText = rt::errorText();
      file.close();
      if (buildError != rt::NoError && rt::errorCode() == rt::NoError)
        rt::setError(buildError, buildText);
      CHKERR("OPEN_/53");
      file.open(rt::OpenMode::Shared);
      CHKERR("OPEN_/54");
      markOpened(openFlag, openedHere, record);
      closeStatusLine();
      break;
    }
    case rt::FileNotFound:
      askToCreate(name, createSilently);
      file.create();
      CHKERR("OPEN_/63");
      file.close();
      CHKERR("OPEN_/64");
      file.open(rt::OpenMode::Shared);
      CHKERR("OPEN_/65");
      markOpened(openFlag, openedHere, record);
      break;
    case rt::MemoFileMissing:
      PAUSEMSG_("Cannot Open Memo File For " + shown);
      GODOS(1);
    case rt::FileAlreadyOpen: {
      PAUSEMSG_(blankName ? std::string("File Opened Implicitly. Attempting To Recover...")
                          : shown + " File Opened Implicitly.  " + "Attempting To Recover...");
      // The position is read before the close, because the get after the reopen needs it to bring
      // the caller's record back into the buffer. A position of 0 means there is no record to
      // restore, and the buffer is cleared.
      const int64_t current = file.pointer();
      file.close();
      CHKERR("OPEN_/90");
      file.open(rt::OpenMode::Shared);
      CHKERR("OPEN_/91");
      if (current != 0) {
        file.get(current);
        CHKERR("OPEN_/93");
      } else {
        record.clear();
      }
      // Somebody else opened this file, so the caller must not close it; its CLOSE_ will do
      // nothing.
      openedHere = 0;
      openFlag = 1;
      break;
    }
    default:
      // A normal open without error comes here as well and passes the check.
      CHKERR("OPEN_/100");
      markOpened(openFlag, openedHere, record);
      break;
  }
}

// Single-user: the file is this station's alone.
void openExclusive(rt::RecordFile& file, uint8_t& openFlag, int32_t& openedHere,
                   rt::Record& record, std::string_view name, uint8_t createSilently) {
  const bool blankName = trimBlanks(name).empty();
  file.open(rt::OpenMode::Exclusive);
  switch (rt::errorCode()) {
    case rt::KeysMustBeRebuilt:
      openStatusLine();
      SETMESSAGE_(blankName ? "Rebuilding Key Files" : "Rebuilding Key Files for " + paddedName(name));
      file.close();
      file.build();  // leaves the file open
      // A rebuild that fails must not go unnoticed: the file would be used with
      // keys that do not match its records.
      CHKERR("OPEN_/118");
      markOpened(openFlag, openedHere, record);
      closeStatusLine();
      break;
    case rt::FileNotFound:
      askToCreate(name, createSilently);
      file.create();  // leaves the file open
      CHKERR("OPEN_/125");
      markOpened(openFlag, openedHere, record);
      break;
    case rt::FileAlreadyOpen:
      markOpened(openFlag, openedHere, record);
      break;
    default:
      CHKERR("OPEN_/135");
      markOpened(openFlag, openedHere, record);
      break;
  }
}

}  // namespace

void OPEN_(rt::RecordFile& file, uint8_t& openFlag, int32_t& openedHere, rt::Record& record,
           std::string_view name, uint8_t createSilently, uint8_t reopen) {
  bool wasOpen = false;
  // Without reopen, a file whose flag is set is left untouched, with its position and buffer. With
  // reopen, the flag is remembered first, and the error of closing a file that may not be open is
  // dropped.
  if (reopen == 0) {
    if (openFlag) {
      openedHere = 0;
      return;
    }
  } else {
    wasOpen = openFlag != 0;
    file.close();
    CLRERR();
  }
  // Any value other than "M" opens exclusively; only G_OPENFILES checks that the value is "S" or
  // "M".
  if (sSingleMulti == "M")
    openShared(file, openFlag, openedHere, record, name, createSilently);
  else
    openExclusive(file, openFlag, openedHere, record, name, createSilently);
  // Only a file that was closed before the check is closed again; one already in use stays open.
  if (reopen && !wasOpen && Mem.CloseAfterCheck) {
    openedHere = 0;
    openFlag = 0;
    file.close();
    CHKERR("OPEN_/143");
  }
}

void CLOSE_(rt::RecordFile& file, uint8_t& openFlag, int32_t& openedHere) {
  if (!openedHere) return;
  file.close();
  // This keeps a failed close from being taken for the error of a later step.
  CLRERR();
  openFlag = 0;
  openedHere = 0;
}

void WARNCREATE_(std::string_view name) {
  const std::string bare = withoutTrailingBlanks(name);
  switch (Mem.CreatePolicy) {
    case 0:
      return;
    case 1:
      if (PAUSEYN_(bare + " File not found!  Do you want to create it?") == "Y") return;
      openStatusLine();
      SETMESSAGE_("Exiting to DOS");
      GODOS(1);
    default:  // 2, and any value not known: never create
      openStatusLine();
      SETMESSAGE_(bare + " File not found!  Exiting to DOS...");
      // The key press gives the user time to read the message before the program ends.
      rt::keyboard().ask();
      GODOS(1);
  }
}

void G_OPENFILES() {
  if (!Mem.OpenAllAtStart) return;
  if (sSingleMulti != "S" && sSingleMulti != "M") {
    PAUSEMSG_("Invalid sSingleMulti Value: " + sSingleMulti);
    GODOS(1);
  }
  struct Entry {
    rt::RecordFile& file;
    uint8_t& openFlag;
    const char* name;
    uint8_t creatable;
  };
  // The last column is createSilently. INFO and CONTROL have 0, so when one is missing
  // Mem.CreatePolicy decides; the others are created without a question unless the policy is 2.
  // The tag file and the logon files are not in this pass.
  const Entry files[] = {
      {INFO, Mem.InfoOpen, "INFO", 0},          {ADS_FILE, Mem.AdsOpen, "ADS", 1},
      {SHIP, Mem.ShipOpen, "SHIP", 1},          {TAXCODE, Mem.TaxOpen, "TAXCODE", 1},
      {NETCODE, Mem.NetOpen, "NETCODE", 1},     {PrnCtl_, Rpt.PrnCtlOpen, "PRNCTL_", 1},
      {VENDORS, Mem.VendorsOpen, "VENDORS", 1}, {PRODUCTS, Mem.ProductsOpen, "PRODUCTS", 1},
      {CONTROL, Mem.ControlOpen, "CONTROL", 0}, {ORDERAP, Mem.OrderApOpen, "ORDERAP", 1},
      {PAYMENTP, Mem.PaymentPOpen, "PAYMENTP", 1},
  };
  rt::setHoldWaitSeconds(15);
  openStatusLine();
  const std::string verb = sSingleMulti == "M" ? "Sharing " : "Opening ";
  for (const Entry& e : files) {
    SETMESSAGE_(verb + "File: " + e.name);
    // The flag is needed for the call only and is then dropped, so no CLOSE_ follows. Whether the
    // file stays open is settled inside OPEN_ by Mem.CloseAfterCheck.
    int32_t openedHere = 0;
    OPEN_(e.file, e.openFlag, openedHere, e.file.buffer(), e.name, e.creatable, 1);
  }
  // The 15-second hold wait is for this pass only; the default is put back, not the value found on
  // entry.
  rt::setHoldWaitSeconds(rt::kDefaultHoldWaitSeconds);
  closeStatusLine();
}

// The program-wide variables: what outlives a procedure call is kept here, in
// groups named as the procedures name them (Mem.Action, Browse.InsertKey,
// Clock.MemoryOn). Most members are settings: fixed values the procedures copy
// when they start and never assign. The few that procedures change are marked
// "changed by" below.
//
// Guarantees:
//  - Every variable starts with its documented initial value; resetGlobals()
//    puts every one of them back (tests start from it).
//  - Types follow the declared widths: BYTE uint8_t, SHORT int16_t, LONG int32_t.
//    STRING(n) members are std::string holding the value without padding; the
//    procedures that show or store one cut it to n.
//  - The master logon name is a setting like the others. It is a credential:
//    nothing in the program writes it to a log, a file or the screen.
//  - sSingleMulti is "M" in a build configured with ZEPH_MULTI_USER (files shared
//    between stations), "S" otherwise.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Shared run-time variables, the file layer's settings, logon settings, idle
// settings and the values handed between procedures.
struct MemGroup {
  std::string Message;        // STRING(30): the current screen's one-line message; changed by many
  std::string Device;         // STRING(31): output device or file of the current report, a name of up to
                              // 30 characters and the "+" a pass's body appends with (report_names.h)
  std::string TagOnly;        // STRING(1): "Y"/"N", the vendor list and labels print tagged vendors only
                              // unless it is "N"; changed by CUSTLISTF, kept for the program's run
  int16_t Action = 0;         // request between tables and forms: 1 add, 2 change, 3 delete, 4 lookup/view, 5 complete; 0 done
  uint8_t Advance = 0;        // 1 when the next input step may move on to the next field
  int32_t HotStop = 0;        // field at which the cursor stops once (HOTSTOP_)
  int32_t User = 0;           // user logged on: 0 nobody, -1 master logon, else U_.SEQNO (PASS_)
  int32_t PassKey = 0;        // key of the pass-on logon record this run created (PASS_)

  // Open flags, one per data file: 1 while it is open (OPEN_, CLOSE_).
  uint8_t InfoOpen = 0, AdsOpen = 0, ShipOpen = 0, TaxOpen = 0, NetOpen = 0,
          VendorsOpen = 0, ProductsOpen = 0, ControlOpen = 0, OrderApOpen = 0,
          PaymentPOpen = 0;

  // File layer.
  uint8_t CreatePolicy = 1;         // a missing file: 0 create silently, 1 ask, 2 report and end
  uint8_t OpenAllAtStart = 0;       // G_OPENFILES checks every file at start-up
  uint8_t CloseAfterCheck = 1;      // ... and closes each again afterwards
  uint8_t PassCreatePolicy = 0;     // CreatePolicy while the logon files are opened
  uint8_t TagCreatePolicy = 0;      // ... while the tag file is opened
  uint8_t PrnCtlCreatePolicy = 0;   // ... while the printer-control file is opened

  // Logon and access checks.
  uint8_t Security = 0;             // 1: logon and access checks on; ZEPH sets it for a company that has them on (CONTROL)
  uint8_t LogonScreen = 1;          // ask name and password in the logon window
  uint8_t PassKeyLogon = 1;         // accept and create pass-on keys
  uint8_t LogonTries = 3;           // failed names or passwords that end the program
  std::string PasswordMask = ".";   // STRING(1): shown per typed password character
  std::string MasterLogon = "QuelMir";  // STRING(10): master logon name (a credential: never logged)
  uint8_t AccessExact = 0;          // access test: 0 level comparison, 1 exact record
  uint8_t AccessMessage = 1;        // say so when access is refused

  // Idle procedure.
  uint8_t IdleOn = 1;               // install IDLE_ at start-up
  uint8_t IdleSeconds = 1;          // seconds between two runs of IDLE_

  // Values handed between the payment and statement procedures.
  int64_t AmountDue = 0;            // DECIMAL(7,2) as cents (value * 100): new amount due for posting
  std::string TermsCode;            // STRING(2): terms code typed on the net-days form
  std::string StatementVendor;      // STRING(8): vendor code typed on the statement form
  int32_t NetDays = 0;              // days handed to the statement report
};

// Table options (the table engine copies them when a table starts).
struct BrowseGroup {
  int16_t InsertKey = 271;          // Ins: add one record
  int16_t MultiAddKey = 589;        // Ctrl-M: multi-add mode
  int16_t CopyKey = 579;            // Ctrl-C: add pre-filled from the highlighted record
  std::string EmptyMode = "S";      // STRING(1): empty file: "S" one add, "M" multi-add
  uint8_t LocateContext = 3;        // records shown above a located record
  uint8_t CopyOnInsert = 0;         // insert key pre-fills from the last saved record
  uint8_t CopyOnMulti = 0;          // same for multi-add
  uint8_t MultiRefresh = 0;         // reposition the list on each multi-added record
  uint8_t AcceptSelects = 0;        // AcceptKey on the list returns the record in browse mode too
  uint8_t Indicators = 1;           // show more-above / more-below marks
  std::string UpMark = "\x18";      // STRING(1): up arrow (code page 437)
  std::string DownMark = "\x19";    // STRING(1): down arrow
  uint8_t IndicatorRepeat = 1;      // times the marks are drawn per cycle
  uint8_t AskWhenEmpty = 0;         // confirm adding to an empty file (CHKADDEMPTY_)
};

// Form options.
struct FormGroup {
  uint8_t AskOnAbandon = 1;         // leaving a changed form asks "Save Changes?"
  uint8_t ConfirmDelete = 0;        // a delete asks "Are you sure ..."
  uint8_t WrapToFirst = 0;          // the end of an add/change form by a key goes to field 1
  uint8_t AlertUp = 1;              // options handed to FORMALERT_
  uint8_t AlertTab = 1;
  uint8_t MessageRepeat = 1;        // times the message line / heading is drawn per cycle
};

// Menu options (the main menu and the report menus).
struct MenuGroup {
  uint8_t RejectLeaves = 1;         // RejectKey, and Esc on field 1, leave the menu
  uint8_t ClearAction = 1;          // Mem.Action = 0 on every menu cycle
  int16_t AfterChoice = 0;          // after a choice: > 0 leave, < 0 reopen the window, 0 carry on
  uint8_t AcceptLeaves = 0;         // AcceptKey on the choices leaves the menu
};

// Access levels handed to CHKPASS_ (0: no check).
struct AccessGroup {
  uint8_t Menu = 0;                 // entering a menu
  uint8_t TableEntry = 0;           // entering a table
  uint8_t LookupEntry = 0;          // entering a table in lookup mode
  uint8_t Add = 0, Change = 0, Delete = 0, View = 0;
  uint8_t Form = 0;                 // entering a form
  uint8_t Balance = 0;              // the balance update
  uint8_t Posting = 0;              // posting a payment to its invoice (SALESPOST)
  uint8_t Report = 0;               // printing a report
};

// Status-line message settings.
struct MsgGroup {
  std::string Justify = "C";        // STRING(1): "L", "C", "R" for status-line messages
  std::string ActionJustify = "C";  // STRING(1): justification of ACTIONMSG_'s text
  uint8_t PauseBeep = 1;            // default beep of PAUSEMSG_
  uint8_t AskBeep = 1;              // default beep of PAUSEYN_
  uint8_t StatusBeep = 0;           // default beep of SETMESSAGE_
  uint8_t Fore = 0, Back = 7;       // status-line message colours (black on white)
  uint8_t AlarmFore = 31, AlarmBack = 4;  // alarming pauses: blinking bright white on red
};

// Key substitutions handed to EXTRAKEYS_ at start-up, and the ones in force.
struct KeysGroup {
  int16_t AcceptAlias = 2058;       // F10 is delivered as AcceptKey
  int16_t RejectAlias = 256;        // Esc is delivered as RejectKey
  int16_t EscAlias = 260;           // keypad "*" is delivered as Esc
  // The aliases EXTRAKEYS_ put in force (0: none), so that a new call undoes them.
  int16_t AcceptInForce = 0, RejectInForce = 0, EscInForce = 0;
};

// The idle status displays (CLOCK_). The four On flags are changed by PAUSEMSG_
// and the viewer, which switch the displays off while they own the screen.
struct ClockGroup {
  uint8_t DateOn = 0, DateRow = 1, DateCol = 3, DateFore = 15, DateBack = 5;
  uint8_t TimeOn = 0, TimeRow = 1, TimeCol = 70, TimeFore = 15, TimeBack = 5;
  uint8_t PathOn = 0, PathRow = 25, PathCol = 3, PathFore = 15, PathBack = 5;
  uint8_t MemoryOn = 1, MemoryRow = 1, MemoryCol = 68, MemoryFore = 15, MemoryBack = 5;
  uint8_t MemoryKind = 0;           // argument of the free-memory function
  int16_t MemoryUnit = 1024;        // divisor of the free-memory figure
  std::string MemorySuffix = "K Free";  // STRING(6)
  std::string PadLeft = " ";        // STRING(1) before every displayed text
  std::string PadRight = " ";       // STRING(1) after it
};

// Report destination and printer control.
struct RptGroup {
  std::string PrinterName;          // STRING(32): the printer last chosen
  std::string PrinterPort;          // STRING(4): its port
  std::string Destination;          // STRING(7): value of the destination menu
  uint8_t PrnCtlOpen = 0;           // open flag of the printer-control file
  int16_t PrnCtlSize = 606;         // printer-control record size the program was built with
  uint8_t AskPrinter = 1;           // stop at the printer name after Printer is chosen
  uint8_t PrinterUpdates = 1;       // the printer table offers add, change and delete
  uint8_t RunAgain = 0;             // reports ask "Run Report Again?" before every pass after the first
  int16_t SliceMs = 100;            // a report run's progress and keyboard look, at most once per this many ms
};

// Record tagging.
struct TagGroup {
  std::string FileName = "TagFile_.DAT";  // STRING(50): the tag file, in the current directory
  std::string Mode;                 // STRING(1): the tag file's share mode letter; blank until first opened
  uint8_t Open = 0;                 // open flag of the tag file
  std::string Mark = "\xFB";        // STRING(1): the tag mark, character 251 (a check mark)
  uint8_t LockSeconds = 5;          // a tag operation waits this long for another station's lock on the tag file
  int32_t StationBase = 100000;     // tags of nobody (Mem.User 0) belong to station StationBase + slot
  int16_t StationSlots = 9999;      // ... slot 1 to StationSlots, one per running station
  uint8_t ClearOnEntry = 1;         // the vendor print module clears its tags on entry
  uint8_t AdvanceAfterTag = 1;      // the bar moves on after tag/untag/flip of one vendor
  int16_t TagKey = 596;             // Ctrl-T
  int16_t UntagKey = 597;           // Ctrl-U
  int16_t FlipKey = 582;            // Ctrl-F
  int16_t TagAllKey = 1108;         // Alt-T
  int16_t UntagAllKey = 1109;       // Alt-U
  int16_t FlipAllKey = 1094;        // Alt-F
};

extern MemGroup Mem;
extern BrowseGroup Browse;
extern FormGroup Form;
extern MenuGroup Menu;
extern AccessGroup Access;
extern MsgGroup Msg;
extern KeysGroup Keys;
extern ClockGroup Clock;
extern RptGroup Rpt;
extern TagGroup Tag;

// Share mode of the data files: "S" single-user (exclusive), "M" multi-user (shared).
#ifdef ZEPH_MULTI_USER
inline constexpr std::string_view kSingleMultiInitial = "M";
#else
inline constexpr std::string_view kSingleMultiInitial = "S";
#endif
extern std::string sSingleMulti;    // STRING(1); swapped for Tag.Mode while the tag file opens

extern int16_t AcceptKey;           // 280, Ctrl-Enter: accept a whole screen
extern int16_t RejectKey;           // 279, Ctrl-Esc: abandon a screen

// Puts every program-wide variable back to its initial value. It does not undo
// key substitutions already handed to the keyboard (EXTRAKEYS_ does that).
void resetGlobals();

// Texts of the table and form framework, used exactly as they stand.
namespace Texts {
inline constexpr std::string_view RecordWillBeAdded = "Record will be Added";
inline constexpr std::string_view RecordWillBeChanged = "Record will be Changed";
inline constexpr std::string_view PressEnterToDelete = "Press Enter to Delete";
inline constexpr std::string_view PressEnterToContinue = "Press <Enter> to Continue";
inline constexpr std::string_view NoRecordsAvailable = "There are no records available";
inline constexpr std::string_view RecordWasDeleted = "Record was Deleted!";
inline constexpr std::string_view TableEmptyAddRecord = "This Table is empty.  Do you wish to add a record?";
inline constexpr std::string_view MayNotAddRecords = "You may not Add records!";
inline constexpr std::string_view MayNotDeleteRecords = "You may not Delete records!";
inline constexpr std::string_view ConfirmDeleteRecord = "Are you sure you want to delete this record?";
inline constexpr std::string_view AccessDenied = "Access denied!";
}  // namespace Texts

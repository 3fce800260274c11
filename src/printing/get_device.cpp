// GETDEVICE_: the report-destination dialog (get_device.h).
#include "printing/get_device.h"

#include <string>
#include <vector>

#include "printing/printer_control.h"
#include "printing/printer_screens.h"
#include "printing/random_file.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "services/globals.h"
#include "services/report_names.h"

namespace printing {
namespace {

constexpr int kWindow = rt::attr(15, 1);   // bright white on blue

// Field numbers (1 is the form's leaving point).
enum : int { kMenu = 2, kPrinter = 3, kFile = 4, kCopies = 5, kFinal = 6 };

// The destination code is kept apart from the item's place in the menu, because the place shifts:
// Disk is the third item normally but the second from the viewer, and its code is 3 in both.
struct Choice {
  const char* text;
  uint8_t destination;
  int col;
};

// One call of the dialog: what the user has chosen so far. The caller's
// values are written back only when the dialog is accepted.
class DeviceDialog {
 public:
  // Mem.Device is remembered here, before a step can overwrite it, so run() can put it back on a
  // cancel. The copies are worked on as the dialog's own value.
  DeviceDialog(int16_t copies, bool fromViewer) : copies_(copies), entryDevice_(Mem.Device) {
    if (fromViewer)
      choices_ = {{"Printer", 1, 26}, {"Disk", 3, 34}};
    else
      choices_ = {{"Printer", 1, 26}, {"Screen", 2, 34}, {"Disk", 3, 41}};
  }

  bool run();
  uint8_t destination() const { return destination_; }
  int16_t copies() const { return copies_; }

 private:
  screens::FormDesc describe();
  // The field rules and beforeStep() steer by calling run.select() and return None; only accept()
  // returns Done, which is how the dialog ends accepted.
  screens::Change pick(screens::FormRun& run);
  screens::Change printerName(screens::FormRun& run);
  screens::Change fileName(screens::FormRun& run);
  screens::Change copiesRule(screens::FormRun& run);
  screens::Change beforeStep(screens::FormRun& run);
  screens::Change accept(screens::FormRun& run);
  bool uses(int field) const;
  void refuse(screens::FormRun& run, int field, std::string_view why);
  void showName(screens::FormRun& run, int shownLast);
  void releaseReservation();

  std::vector<Choice> choices_;
  uint8_t destination_ = 0;   // 0 until a destination is picked
  int16_t copies_;
  std::string printer_, file_;
  // Empty when nothing is reserved. On a cancel or a change of destination releaseReservation()
  // removes the file; after an accept it stays, and the caller finds its name in Mem.Device.
  std::string reserved_;   // the temporary file this dialog reserved
  std::string entryDevice_;
  // Cleared by a new pick or a refused name, set once the name step succeeds. uses() opens the
  // final stop only while it is true, so a name that goes bad later closes that stop again.
  bool ready_ = false;     // the destination's name step is done
  bool freshMessage_ = false;   // Mem.Message set since the last step: shown once
  bool accepted_ = false;
};

// Whether the cursor may stop on `field` with the destination chosen so far.
bool DeviceDialog::uses(int field) const {
  switch (field) {
    case kPrinter: return destination_ == 1;
    case kFile: return destination_ == 3;
    case kCopies: return destination_ == 1 && ready_;
    case kFinal: return ready_;
    default: return true;
  }
}

// Text past 30 characters is cut, the width of the window's message line. Setting freshMessage_
// lets the message survive the next beforeStep(), which would otherwise clear it at once.
void DeviceDialog::refuse(screens::FormRun& run, int field, std::string_view why) {
  Mem.Message = rt::clip(std::string(why.substr(0, 30)));
  freshMessage_ = true;
  rt::screen().beep();
  run.select(field);
}

// The printer and file name fields share one place: the one shown last is
// what the user sees.
void DeviceDialog::showName(screens::FormRun& run, int shownLast) {
  run.screen().display(shownLast == kPrinter ? kFile : kPrinter);
  run.screen().display(shownLast);
}

void DeviceDialog::releaseReservation() {
  if (reserved_.empty()) return;
  releaseRandomFile(reserved_);
  // Cleared only while it still names the reserved file, so a port or disk name stored there since
  // is left alone.
  if (Mem.Device == reserved_) Mem.Device.clear();
  reserved_.clear();
}

screens::Change DeviceDialog::pick(screens::FormRun& run) {
  // The item number counts from 1. From the viewer, item 2 is choices_[1], Disk, so destination_
  // becomes 3.
  const int item = run.screen().choice(kMenu);
  if (item < 1 || item > static_cast<int>(choices_.size())) {
    rt::screen().beep();
    run.select(kMenu);
    return screens::Change::None;
  }
  const Choice& c = choices_[static_cast<size_t>(item - 1)];
  if (c.destination != 2) releaseReservation();   // a Screen file left unused
  // A new destination needs its own name step, even when the one before it was complete.
  ready_ = false;
  Rpt.Destination = c.text;
  printer_.clear();
  file_.clear();
  switch (c.destination) {
    case 1:
      printer_ = Rpt.PrinterName;
      destination_ = 1;
      showName(run, kPrinter);
      run.select(kPrinter);
      if (!Rpt.AskPrinter) run.screen().selectAll();
      break;
    case 2: {
      // Picked again: the file reserved before is still unused, and serves.
      if (reserved_.empty() || !isRandomFileReserved(reserved_)) {
        std::string name = RANDOMFILE_();
        if (name.empty()) {
          // The text is copied before clearError(), which would discard the reason the user is to
          // see.
          const std::string why = rt::errorText();
          rt::clearError();
          // With 0 here and ready_ already false, uses() rejects every field from the printer name
          // to the final stop, which leaves the user at the menu.
          destination_ = 0;
          Rpt.Destination.clear();
          showName(run, kFile);
          refuse(run, kMenu, why);
          return screens::Change::None;
        }
        reserved_ = std::move(name);
      }
      // The report's real target is the reserved file; "CON" is only what the name field shows.
      Mem.Device = reserved_;
      file_ = "CON";
      showName(run, kFile);
      INITPC_VIEW_();
      destination_ = 2;
      // The cursor does not stop on copies for this destination, so a number typed earlier for a
      // printer is reset and redrawn here.
      copies_ = 1;
      run.screen().display(kCopies);
      ready_ = true;
      run.select(kFinal);
      break;
    }
    default:
      showName(run, kFile);
      INITPC_DISK_();
      destination_ = 3;
      run.select(kFile);
      break;
  }
  return screens::Change::None;
}

screens::Change DeviceDialog::printerName(screens::FormRun& run) {
  // A local copy goes to GETPRNCTL_, so giving up there leaves printer_ as the user typed it.
  std::string name = printer_, port;
  if (GETPRNCTL_(&name, &port) != 1) {
    ready_ = false;
    run.select(kPrinter);
    return screens::Change::None;
  }
  Mem.Device = port;
  INITPC_PRN_();
  printer_ = name;
  showName(run, kPrinter);
  ready_ = true;
  run.select(kCopies);
  return screens::Change::None;
}

screens::Change DeviceDialog::fileName(screens::FormRun& run) {
  const std::string_view why = diskNameRefusal(file_);
  if (!why.empty()) {
    // Needed when the user comes back to a name accepted earlier and changes it to a refused one:
    // the final stop must close again.
    ready_ = false;
    refuse(run, kFile, why);
    return screens::Change::None;
  }
  Mem.Device = rt::clip(file_);
  copies_ = 1;
  run.screen().display(kCopies);
  ready_ = true;
  run.select(kFinal);
  return screens::Change::None;
}

screens::Change DeviceDialog::copiesRule(screens::FormRun& run) {
  if (copies_ < 1) refuse(run, kCopies, "Copies must be 1 or more");
  else run.select(kFinal);
  return screens::Change::None;
}

// Before each step the user takes (not during a run, which the rules steer):
// a message shown for the last step goes, whichever key ended it; a field the
// destination does not use is passed over in the direction the cursor is going.
screens::Change DeviceDialog::beforeStep(screens::FormRun& run) {
  // A message set by refuse() lasts through one call, which only drops the flag; the call after
  // that clears it.
  if (!freshMessage_) Mem.Message.clear();
  freshMessage_ = false;
  int next = run.screen().nextField();
  if (next < kPrinter || next > kFinal || uses(next)) return screens::Change::None;
  // Going up from the final stop (6) of a Disk report, copies (5) is unused and the cursor lands
  // on the file name (4). For Screen the search runs on through 4 and 3 and ends at the menu (2).
  const int step = next < run.screen().field() ? -1 : 1;
  while (next >= kPrinter && next <= kFinal && !uses(next)) next += step;
  // Going down from the printer name before it is settled, 4, 5 and 6 are all unused and next
  // reaches 7, past the last field, so the cursor returns to the menu.
  if (next > kFinal && !ready_) next = kMenu;
  run.select(next);
  return screens::Change::None;
}

screens::Change DeviceDialog::accept(screens::FormRun& run) {
  if (!ready_) {   // not reachable through the fields; kept as the last guard
    rt::screen().beep();
    run.select(destination_ == 1 ? kPrinter : destination_ == 3 ? kFile : kMenu);
    return screens::Change::None;
  }
  accepted_ = true;
  return screens::Change::Done;
}

// The bindings and lambdas point into this object, so the description must not outlive it; run()
// keeps it local. The order of the fields must match the enum, because the rules select by number.
screens::FormDesc DeviceDialog::describe() {
  using screens::FormField;
  screens::FormDesc d;
  d.name = "GETDEVICE_";
  d.window = {.row = kDeviceRow, .col = kDeviceCol, .rows = 8, .cols = 50, .attr = kWindow,
              .frame = rt::FrameStyle::Double,
              .texts = {{1, 3, " Please choose a destination for the report "},
                        {3, 5, "Destination"},
                        {3, 16, "\xB3"},
                        {4, 7, "Name"},
                        {5, 5, "Copies"}}};
  d.help = "GETDEV";
  d.leaveRow = 2;
  d.leaveCol = 40;
  d.saveRow = 5;
  d.saveCol = 20;
  d.messageRow = 2;
  d.messageCol = 10;
  d.messageWidth = 30;

  rt::MenuDef menu;
  for (const Choice& c : choices_) menu.items.push_back({c.text, 3, c.col});
  menu.help = "GETDEV1";
  FormField menuField;
  menuField.def = std::move(menu);
  menuField.rule = [this](screens::FormRun& run, int) { return pick(run); };
  d.fields.push_back(std::move(menuField));

  // Display fields take no number: the menu before this one is 2 and the printer name after it is
  // 3.
  FormField shown;   // the chosen destination's name
  shown.def = rt::DisplayDef{.row = 3, .col = 17, .picture = "@s7", .value = rt::Binding(Rpt.Destination)};
  d.fields.push_back(std::move(shown));

  FormField printer;
  printer.def = rt::EntryDef{.row = 4, .col = 17, .picture = "@s32", .value = rt::Binding(printer_),
                             .options = rt::opt::LeftJustify, .help = "GETDEV2"};
  printer.rule = [this](screens::FormRun& run, int) { return printerName(run); };
  d.fields.push_back(std::move(printer));

  FormField file;
  file.def = rt::EntryDef{.row = 4, .col = 17, .picture = "@s30", .value = rt::Binding(file_),
                          .options = rt::opt::LeftJustify, .help = "GETDEV3"};
  file.rule = [this](screens::FormRun& run, int) { return fileName(run); };
  d.fields.push_back(std::move(file));

  FormField copies;
  copies.def = rt::EntryDef{.row = 5, .col = 17, .picture = "@n3", .value = rt::Binding(copies_),
                            .help = "GETDEV4"};
  copies.rule = [this](screens::FormRun& run, int) { return copiesRule(run); };
  d.fields.push_back(std::move(copies));

  FormField stop;   // the final stop
  stop.def = rt::PauseDef{.row = 5, .col = 20, .help = "GETDEV"};
  d.fields.push_back(std::move(stop));

  d.refresh = [this](screens::FormRun& run) { return beforeStep(run); };
  d.save = [this](screens::FormRun& run) { return accept(run); };
  return d;
}

bool DeviceDialog::run() {
  Rpt.Destination.clear();
  const screens::FormDesc d = describe();
  const int16_t action = Mem.Action;
  // The form runs with an action of 0, and the caller's value is put back afterwards whether the
  // dialog was accepted or not.
  Mem.Action = 0;
  screens::runForm(d);
  Mem.Action = action;
  if (!accepted_) {
    // Released first, since that may clear Mem.Device; the entry value is then restored over it.
    releaseReservation();
    Mem.Device = entryDevice_;
  }
  return accepted_;
}

}  // namespace
}  // namespace printing

uint8_t GETDEVICE_(uint8_t& destination, int16_t& copies, bool fromViewer) {
  int32_t openedHere = 0;
  OPENPC_(openedHere);
  printing::DeviceDialog dialog(copies, fromViewer);
  const bool accepted = dialog.run();
  // Closed before the result is looked at, so a cancel closes the printer-control file too.
  CLOSEPC_(openedHere);
  if (!accepted) return 0;
  destination = dialog.destination();
  copies = dialog.copies();
  return 1;
}

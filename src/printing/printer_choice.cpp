// GETPRNCTL_: choosing the printer of a report, and its port question.
#include <string>
#include <vector>

#include "data/records.h"
#include "printing/printer_control.h"
#include "printing/printer_port.h"
#include "printing/printer_screens.h"
#include "runtime/errors.h"
#include "runtime/expr.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "services/chkerr.h"
#include "services/globals.h"
#include "services/messages.h"

namespace printing {
namespace {

constexpr int kWindow = rt::attr(15, 1);   // bright white on blue
constexpr int kName = rt::attr(14, 1);     // yellow on blue

enum class Answer { Cancelled, Stored, NotStored, Gone };

// The port question over the printer in PC_: a dialog of the form engine
// (field 1 the leaving point, field 2 the ports). Esc and RejectKey give up.
Answer askPort() {
  std::string chosen;
  std::string shownName = rt::center(PC_.NAME.get(), 32);
  Answer answer = Answer::Cancelled;
  screens::FormDesc d;
  d.name = "GETPRNCTL_";
  d.window = {.row = kPortRow, .col = kPortCol, .rows = 7, .cols = 39, .attr = kWindow,
              .frame = rt::FrameStyle::Double, .texts = {{1, 4, " What port is this printer on? "}}};
  d.help = "PRNPORT";
  d.leaveRow = 2;
  d.leaveCol = 35;
  d.saveRow = 2;
  d.saveCol = 35;
  screens::FormField name;
  name.def = rt::DisplayDef{.row = 2, .col = 3, .picture = "@s32", .value = rt::Binding(shownName), .attr = kName};
  d.fields.push_back(std::move(name));
  screens::FormField ports;
  ports.def = rt::ChoiceDef{.items = {{"LPT1", 4, 12}, {"LPT2", 4, 18}, {"LPT3", 4, 24}},
                            .value = rt::Binding(chosen), .help = "PRNPORT"};
  d.fields.push_back(std::move(ports));
  d.save = [&](screens::FormRun&) {
    const std::string port = printerDevice(chosen);
    const std::string name = PC_.NAME.get();
    const std::vector<uint8_t> asRead = PC_.bytes();
    switch (storePrinterPort(name, port)) {
      case PortWrite::Stored:
        answer = Answer::Stored;
        break;
      case PortWrite::Held:   // used for this report only
        PC_.assign(asRead);
        PC_.PORT = port;
        answer = Answer::NotStored;
        break;
      case PortWrite::Gone:
        PC_.assign(asRead);   // the table opens at the printer asked about
        answer = Answer::Gone;
        break;
      case PortWrite::Failed:
        CHKERR("GETPC_/98");
        break;
    }
    return screens::Change::Done;
  };
  const int16_t action = Mem.Action;
  Mem.Action = 0;
  screens::runForm(d);
  Mem.Action = action;
  return answer;
}

void tell(std::string_view message) {
  PAUSEMSG_(message, Msg.Justify, Msg.PauseBeep, Msg.AlarmFore, Msg.AlarmBack);
}

}  // namespace
}  // namespace printing

uint8_t GETPRNCTL_(std::string* name, std::string* port) {
  using namespace printing;
  int32_t openedHere = 0;
  OPENPC_(openedHere);
  const int16_t savedAction = Mem.Action;
  PC_.clear();
  PC_.NAME = name ? *name : Rpt.PrinterName;   // all 32 characters
  bool browsed = false;
  uint8_t result = 0;
  for (;;) {
    // Find the printer: by name, else (or once the user has been to the table) in the table.
    PrnCtl_.get(PrnCtlRecord::NAMEKEY);
    const bool found = rt::errorCode() == 0;
    rt::clearError();
    if (!found || browsed) {
      browsed = true;
      Mem.Action = 4;
      GETPRNCTL__();
      if (Mem.Action != 0) break;
    }
    if (PC_.PORT.clip().empty()) {
      const Answer a = askPort();
      if (a == Answer::Cancelled) {   // to the table, where Esc gives up
        browsed = true;
        continue;
      }
      if (a == Answer::Gone) {
        tell("Printer " + PC_.NAME.clip() + " is no longer on file");
        browsed = true;
        continue;
      }
      if (a == Answer::NotStored)
        tell("Printer in use at another station: port " + PC_.PORT.clip() + " not stored");
    }
    const std::string device = printerDevice(PC_.PORT.get());
    Rpt.PrinterName = PC_.NAME.clip();
    Rpt.PrinterPort = device;
    if (name) *name = PC_.NAME.clip();
    if (port) *port = device;
    result = 1;
    break;
  }
  CLOSEPC_(openedHere);
  Mem.Action = savedAction;
  return result;
}

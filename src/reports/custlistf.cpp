// CUSTLISTF: the tagged-print dialog in front of the report menu, a dialog of
// the form engine (see vendor_reports.h).
#include "reports/vendor_reports.h"
#include "runtime/accept.h"
#include "runtime/screen.h"
#include "screens/form.h"
#include "screens/menu.h"
#include "services/globals.h"

namespace reports {
namespace {

constexpr uint8_t kWindow = rt::attr(15, 1);   // white on blue
constexpr int kRows = 6, kCols = 40;
constexpr int kQuestionRow = 3;
constexpr int kAnswerField = 2;

screens::FormDesc describe() {
  screens::FormDesc d;
  d.name = "CUSTLISTF";
  d.window = {.row = screens::menuTop(kRows), .col = screens::menuLeft(kCols), .rows = kRows, .cols = kCols,
              .attr = kWindow, .frame = rt::FrameStyle::Double,
              .texts = {{kQuestionRow, 4, "Print Tagged Items Only? "},
                        {kQuestionRow, 31, "("},
                        {kQuestionRow, 33, "/"},
                        {kQuestionRow, 35, ")"}}};
  d.help = "TAGONLY";
  d.leaveRow = d.saveRow = kQuestionRow;
  d.leaveCol = d.saveCol = 36;
  // Field 2, the answer: a menu of Y and N (a letter picks), on the answer
  // kept from before (Y while there is none).
  screens::FormField answer;
  answer.def = rt::MenuDef{.items = {{"Y", kQuestionRow, 32}, {"N", kQuestionRow, 34}}, .help = "TAGONLY"};
  answer.rule = [](screens::FormRun& run, int n) {
    Mem.TagOnly = run.screen().choice(n) == 2 ? "N" : "Y";
    return screens::Change::None;
  };
  d.fields.push_back(std::move(answer));
  d.afterOpen = [](screens::FormRun& run) {
    run.screen().setChoice(kAnswerField, Mem.TagOnly == "N" ? 2 : 1);
    return screens::Change::None;
  };
  d.save = [](screens::FormRun& run) {
    const bool deleteOrView = Mem.Action == 3 || Mem.Action == 4;
    if (!deleteOrView) Mem.Action = 2;
    REPORT();
    if (Mem.Action == 0) return screens::Change::Done;
    run.select(deleteOrView ? 1 : kAnswerField);
    return screens::Change::None;
  };
  return d;
}

}  // namespace

void CUSTLISTF() {
  static const screens::FormDesc dialog = describe();
  screens::runForm(dialog);
}

}  // namespace reports

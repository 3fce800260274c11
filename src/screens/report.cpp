/*
 * Carries out a report from its description. runReport makes one Run, whose go() opens the files,
 * asks for the destination and repeats runPass() until the copies are done, the user declines or a
 * pass ends other than Complete. A pass writes the title as a report of its own, then a body to
 * which readRecords() sends the kept records through the hooks and renderSection(). body_ is set
 * only while that body is open, so a hook that prints at another time gets false.
 */
#include "screens/report.h"

#include <chrono>

#include "runtime/errors.h"
#include "runtime/keyboard.h"
#include "runtime/keys.h"
#include "runtime/picture.h"
#include "services/chkerr.h"
#include "services/chkpass.h"
#include "services/globals.h"
#include "services/messages.h"
#include "services/prompts.h"
#include "services/report_destination.h"
#include "services/report_names.h"

namespace screens {

rt::ReportSection renderSection(const ReportSectionDef& s, int page) {
  rt::ReportSection lines(static_cast<size_t>(s.lines > 0 ? s.lines : 0));
  // Pads the line with blanks as far as the text needs, then overwrites in place: "AB" at column 5
  // of an empty line gives at = 4, a size of 6 and four blanks before the text. Positions outside
  // the section are dropped.
  const auto put = [&](int line, int col, const std::string& text) {
    if (line < 1 || line > s.lines || col < 1) return;
    std::string& l = lines[static_cast<size_t>(line - 1)];
    const size_t at = static_cast<size_t>(col - 1);
    if (l.size() < at + text.size()) l.resize(at + text.size(), ' ');
    l.replace(at, text.size(), text);
  };
  // Texts go first, so a field at the same place overwrites them.
  for (const ReportText& t : s.texts) put(t.line, t.col, t.text);
  for (const ReportField& f : s.fields) {
    const rt::Picture pic = rt::Picture::parse(f.picture);
    std::string shown = f.pageNumber       ? pic.format(static_cast<double>(page))
                        : f.value.isText() ? pic.format(std::string_view(f.value.getText()))
                                           : pic.format(f.value.getNumber());
    put(f.line, f.col, shown);
  }
  for (std::string& l : lines) {
    size_t end = l.find_last_not_of(' ');
    l.erase(end == std::string::npos ? 0 : end + 1);
  }
  // Comes after the trimming, so no blanks are left before the form feed.
  if (s.formFeed && !lines.empty()) lines.back() += '\f';
  return lines;
}

namespace {

using Clock = std::chrono::steady_clock;

// The function returned keeps a reference to the section, which must outlive the report using it,
// and renders when called, so each page gets the values of that moment.
rt::PageSection pageSection(const ReportSectionDef& s) {
  if (s.lines <= 0) return {};
  return [&s](int page) { return renderSection(s, page); };
}

class Run final : public ReportRun {
 public:
  explicit Run(const ReportDesc& d) : d_(d) {}

  void go();

  uint8_t destination() const override { return destination_; }
  int pass() const override { return pass_; }
  int64_t processed() const override { return processed_; }
  int64_t printed() const override { return printed_; }
  int page() const override { return body_ ? body_->page() : 0; }
  bool stopped() const override { return stopped_; }
  // Before the body has a page its number is 0; the section is then rendered as for page 1.
  bool print(const ReportSectionDef& s) override {
    return body_ && body_->print(renderSection(s, body_->page() > 0 ? body_->page() : 1));
  }

 private:
  enum class PassEnd { Complete, Stopped, Failed, Left };
  PassEnd runPass();
  PassEnd readRecords();
  bool userStops();          // the keyboard looked at: true when the user stops
  void showProgress();
  void rereadRemembered();
  const zeph::ReportDestination& calls() const { return zeph::reportDestination(); }
  static void notAvailable(std::string_view name) { PAUSEMSG_(std::string(name) + " is not available yet"); }

  const ReportDesc& d_;
  uint8_t destination_ = 1;
  int16_t copies_ = 1;
  int pass_ = 0;
  int64_t records_ = 0, processed_ = 0, printed_ = 0;
  // Record number current before the first pass; 0 when there is nothing to go back to.
  int64_t remembered_ = 0;
  // Points at a local of runPass(), so it must be null again before that local ends.
  rt::Report* body_ = nullptr;
  bool stopped_ = false;
  Clock::time_point nextSlice_{};
};


bool Run::userStops() {
  const auto isStop = [](int k) { return k == rt::key::Esc || k == RejectKey; };
  // With no key waiting the report goes on; ask() would hold it up.
  if (rt::keyboard().peek() == 0) return false;
  if (isStop(rt::keyboard().ask())) return true;
  SETMESSAGE_("<Esc> to abort.  Any other key to continue.");
  const bool stop = isStop(rt::keyboard().ask());
  if (!stop) showProgress();
  return stop;
}

void Run::showProgress() {
  SETMESSAGE_(std::to_string(records_) + " Records, " + std::to_string(processed_) + " Processed, " +
              std::to_string(printed_) + " Printed,  <Esc> to Abort");
}

Run::PassEnd Run::readRecords() {
  KeyReader reader(*d_.file.file, d_.key, d_.range, d_.filter);
  reader.setStart();
  const auto slice = std::chrono::milliseconds(Rpt.SliceMs > 0 ? Rpt.SliceMs : 0);
  // Due at once, so the first record already shows progress.
  nextSlice_ = Clock::now();
  while (reader.next(d_.at.read)) {
    ++processed_;
    const bool kept = !d_.tags.tagged || d_.tags.tagged(d_.file.file->pointer());
    if (kept) {
      // Counted before onRecord, so a record at which the hook leaves is included although its
      // detail is not printed.
      ++printed_;
      if (d_.onRecord && leaves(d_.onRecord(*this))) return PassEnd::Complete;   // the loop's end, as at the last record
      if (d_.detail.lines > 0 && !body_->print(renderSection(d_.detail, body_->page()))) return PassEnd::Failed;
    }
    if (Clock::now() >= nextSlice_) {
      showProgress();
      if (userStops()) return PassEnd::Stopped;
      // Measured from after the user's answer, so time spent at the prompt does not use up the
      // slice.
      nextSlice_ = Clock::now() + slice;
    }
  }
  return PassEnd::Complete;
}

Run::PassEnd Run::runPass() {
  if (!calls().setDest) {
    notAvailable("SETDEST_");
    return PassEnd::Failed;
  }
  // Up to here a failure may return directly; once the status line is open, every outcome must run
  // through to the end of the method, where it is closed.
  if (!calls().setDest(destination_)) {
    PAUSEMSG_(rt::errorText());
    rt::clearError();
    return PassEnd::Failed;
  }
  openStatusLine();
  SETMESSAGE_("Building Index");
  records_ = d_.file.file->records();
  processed_ = printed_ = 0;
  stopped_ = false;
  PassEnd end = PassEnd::Complete;
  // Leaving here skips title and body, but the print pass is still ended and the status line
  // closed.
  if (d_.startPass && leaves(d_.startPass(*this))) end = PassEnd::Left;

  bool added = false, made = false;
  if (end == PassEnd::Complete) {
    rt::Report title(rt::ReportLayout{});
    rt::clearError();
    made = title.open(Mem.Device);
    // The title must be closed before the body opens the same device to append to it.
    if (!made || (d_.title.lines > 0 && !title.print(renderSection(d_.title, 1))) ||
        !title.close()) {
      end = PassEnd::Failed;
    } else {
      added = markAppend(Mem.Device);
      rt::Report body(rt::ReportLayout{.pageLength = d_.pageLength, .title = {},
                                       .pageHeader = pageSection(d_.pageHeader),
                                       .pageFooter = pageSection(d_.pageFooter)});
      if (!body.open(Mem.Device)) {
        end = PassEnd::Failed;
      } else {
        body_ = &body;
        end = readRecords();
        // Set before endPass runs, so that the hook can ask stopped().
        stopped_ = end == PassEnd::Stopped;
        // A body without a record still shows its page: header and footer.
        if (end != PassEnd::Failed && body.page() == 0 && !body.print({})) end = PassEnd::Failed;
        // Leave turns only Complete into Left; a stopped pass stays Stopped and still gets its
        // banner.
        if ((end == PassEnd::Complete || end == PassEnd::Stopped) && d_.endPass && leaves(d_.endPass(*this)) &&
            end == PassEnd::Complete)
          end = PassEnd::Left;
        body_ = nullptr;
        if (!body.close() && end != PassEnd::Failed) end = PassEnd::Failed;
      }
      unmarkAppend(Mem.Device, added);
    }
  }
  if (end == PassEnd::Failed) {
    // The text is taken before clearError() and shown after it.
    const std::string why = rt::errorText();
    rt::clearError();
    PAUSEMSG_(why);
  } else {
    // The exact counts of the pass, whatever the time slice showed last.
    showProgress();
  }
  if (end == PassEnd::Stopped && calls().showCancel) calls().showCancel();
  if (!rt::endReportPass() && end != PassEnd::Failed) {
    const std::string why = rt::errorText();
    rt::clearError();
    PAUSEMSG_(why);
    end = PassEnd::Failed;
  }
  if (made && calls().cleanRpt) calls().cleanRpt(destination_);
  closeStatusLine();
  rereadRemembered();
  return end;
}

void Run::rereadRemembered() {
  if (remembered_ <= 0) return;
  d_.file.file->get(remembered_);
  if (rt::errorCode() == rt::RecordNotFound) {
    // Deleted by another station while the report ran: there is nothing to go back to.
    rt::clearError();
    d_.file.file->clearBuffer();
    // Forgotten for the later passes too, which then skip the read.
    remembered_ = 0;
    return;
  }
  CHKERR(d_.at.reread);
}

void Run::go() {
  if (d_.onEntry && leaves(d_.onEntry())) return;
  OpenFiles files;
  files.open(d_.files, d_.file, false);
  if (d_.tags.open) d_.tags.open();
  int32_t pcHere = 0;
  if (calls().openPrinterControl) calls().openPrinterControl(pcHere);
  remembered_ = d_.file.file->pointer();
  const auto closeAll = [&] {
    if (calls().closePrinterControl) calls().closePrinterControl(pcHere);
    if (d_.tags.close) d_.tags.close();
    files.close();
  };
  // A refused access check keeps afterOpen from running; on either exit onLeave is not called.
  if (CHKPASS_(d_.access ? *d_.access : 0) == 0 || (d_.afterOpen && leaves(d_.afterOpen(*this)))) {
    closeAll();
    return;
  }
  destination_ = 1;
  Mem.Device.clear();
  copies_ = 1;
  for (;;) {
    ++pass_;
    if (pass_ == 1) {
      if (!calls().getDevice) {
        notAvailable("GETDEVICE_");
        break;
      }
      // Cancelling breaks out instead of returning, so onLeave and closeAll still run.
      if (!calls().getDevice(destination_, copies_, false)) break;
    } else if (d_.runAgain && PAUSEYN_("Run Report Again?") != "Y") {
      break;
    }
    if (runPass() != PassEnd::Complete) break;
    --copies_;
    // With copies_ at 3 the count goes 2, 1, 0 and three passes run; with runAgain the count is
    // ignored and the answer decides.
    if (copies_ <= 0 && !d_.runAgain) break;
  }
  if (d_.onLeave) d_.onLeave(*this);
  closeAll();
}

}  // namespace

void runReport(const ReportDesc& report) {
  Run run(report);
  run.go();
}

}  // namespace screens

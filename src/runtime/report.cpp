#include "runtime/report.h"

#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/output_sink.h"

namespace rt {

PageSection samePage(ReportSection lines) {
  return [lines = std::move(lines)](int) { return lines; };
}

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {}

Report::~Report() { close(); }

bool Report::isOpen() const { return sink_ != nullptr; }

bool Report::open(std::string_view device) {
  if (sink_) close();
  page_ = 0;
  pageOpen_ = false;
  linesOnPage_ = bodyLinesOnPage_ = 0;
  fellBack_ = false;

  std::string_view name = device;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  bool append = !name.empty() && name.front() == '+';
  if (append) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);

  auto sink = std::make_unique<OutputSink>();
  std::string why;
  std::string target = name.empty() ? std::string() : outputTarget(name);
  bool opened = !target.empty() && sink->open(target, append, why);
  if (!opened) {
    const std::string& printer = deviceSettings().printer;
    fellBack_ = true;
    std::string printerWhy;
    opened = !printer.empty() && printer != target && sink->open(printer, append, printerWhy);
    if (!opened) {
      std::string named = name.empty() ? std::string("(blank)") : std::string(name);
      setError(AccessDenied, "cannot open report output " + named + (why.empty() ? "" : ": " + why) +
                                 "; standard printer " + (printer.empty() ? "not set" : printer) +
                                 (printerWhy.empty() ? "" : ": " + printerWhy));
      return false;
    }
    target = printer;
  }
  sink_ = std::move(sink);
  target_ = target;
  return true;
}

int Report::footerLines() const {
  return layout_.pageFooter ? static_cast<int>(layout_.pageFooter(page_).size()) : 0;
}

bool Report::write(const ReportSection& lines) {
  std::string why;
  for (const std::string& line : lines) {
    bool ok = !line.empty() && line.back() == '\f' ? sink_->put(line, why)
                                                  : sink_->put(line, why) && sink_->put("\r\n", why);
    if (!ok) {
      setError(StorageError, storageErrorText(systemErrorReason(sink_->lastErrno()),
                                              "cannot write report output " + target_ + ": " + why));
      return false;
    }
    ++linesOnPage_;
  }
  return true;
}

bool Report::startPage() {
  ++page_;
  pageOpen_ = true;
  linesOnPage_ = bodyLinesOnPage_ = 0;
  if (page_ == 1 && !write(layout_.title)) return false;
  return !layout_.pageHeader || write(layout_.pageHeader(page_));
}

bool Report::endPage() {
  pageOpen_ = false;
  return !layout_.pageFooter || write(layout_.pageFooter(page_));
}

bool Report::print(const ReportSection& section) {
  if (!sink_) {
    setError(FileNotOpen, "report is not open");
    return false;
  }
  if (!pageOpen_) {
    if (!startPage()) return false;
  } else if (layout_.pageLength > 0 && bodyLinesOnPage_ > 0 &&
             linesOnPage_ + static_cast<int>(section.size()) + footerLines() > layout_.pageLength) {
    if (!endPage() || !startPage()) return false;
  }
  if (!write(section)) return false;
  bodyLinesOnPage_ += static_cast<int>(section.size());
  return true;
}

bool Report::close() {
  if (!sink_) return true;
  bool ok = !pageOpen_ || endPage();
  std::string why;
  bool finished = sink_->finish(&why);
  if (ok && !finished) {
    setError(StorageError, storageErrorText(systemErrorReason(sink_->lastErrno()),
                                            "cannot finish report output " + target_ + ": " + why));
    ok = false;
  }
  sink_.reset();
  return ok;
}

}  // namespace rt

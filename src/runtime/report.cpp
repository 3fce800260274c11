/*
 * Lays out sections of lines as pages and sends them down one of three routes chosen in open(): a
 * sink the report owns, the pass's print job, or the pass's PDF text. print() decides where pages
 * break, and title, header, body and footer alike go through write(), which counts the lines.
 * close() ends the open page, then finishes the owned sink, flushes the print job, or flushes the
 * PDF text and renders it. The print job and PDF text live in one process-wide object, so they
 * outlast a Report and the next "+" open can continue them.
 */
#include "runtime/report.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/clean_text.h"
#include "runtime/dos_names.h"
#include "runtime/errors.h"
#include "runtime/output_sink.h"
#include "runtime/pdf_writer.h"

namespace rt {
namespace {

constexpr int kSheetLines = 66;  // 11 inches at 6 lines per inch

// The outputs that outlive one report: the pass's print job and PDF text.
struct PassOutputs {
  std::string jobTarget;
  std::unique_ptr<OutputSink> job;
  std::string pdfPath;
  std::unique_ptr<OutputSink> pdfText;   // an unnamed temporary file
  int pdfLines = kSheetLines;
  ~PassOutputs() {
    if (job) job->finish();              // at program end the job still goes out
  }
};

// Built on first use and destroyed at normal program exit, which is when the destructor sends a
// job that is still open.
PassOutputs& pass() {
  static PassOutputs p;
  return p;
}

bool finishJob() {
  PassOutputs& p = pass();
  if (!p.job) return true;
  std::string why;
  bool ok = p.job->finish(&why);
  // The errno and the target are copied before the reset destroys the sink and the name is
  // cleared, because the error text needs both. The job is forgotten even when finishing failed,
  // so the next open starts a new one.
  int err = p.job->lastErrno();
  std::string target = p.jobTarget;
  p.job.reset();
  p.jobTarget.clear();
  if (!ok) setError(StorageError, storageErrorText(systemErrorReason(err), "cannot finish printing on " + target + ": " + why));
  return ok;
}

// An unnamed temporary file for a PDF's text; -1 with errno when none can be made.
int anonymousTemp() {
  const char* dir = std::getenv("TMPDIR");
  std::string d = dir && *dir ? dir : P_tmpdir;
  int fd = ::open(d.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  // Other failures, such as a missing directory, go back to the caller as -1 with errno untouched;
  // only these three values lead on to the named file.
  if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)) return fd;  // no O_TMPFILE there
  std::string name = d + "/zeph-pdf-XXXXXX";
  // mkostemp fills in the X's in place, so name holds the real path for the unlink. Once unlinked,
  // the file lives only as long as its descriptor.
  fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd >= 0) ::unlink(name.c_str());
  return fd;
}

void cannotCreate(std::string_view shown, const std::string& why) {
  setError(AccessDenied, "Cannot create " + std::string(shown) + ": " + why);
}

}  // namespace

bool endReportPass() {
  PassOutputs& p = pass();
  // Nothing is lost by dropping the text here: each successful close() of a PDF report has already
  // rendered it.
  p.pdfText.reset();
  p.pdfPath.clear();
  return finishJob();
}

PdfCodes& pdfCodes() {
  static PdfCodes codes = markerCodes();
  return codes;
}

PageSection samePage(ReportSection lines) {
  return [lines = std::move(lines)](int) { return lines; };
}

Report::Report(ReportLayout layout) : layout_(std::move(layout)) {}

Report::~Report() { close(); }

bool Report::openPrinter(const std::string& target, std::string_view shown, bool append) {
  PassOutputs& p = pass();
  // The next pass's title block (no "+"), or another printer: a new job.
  if (p.job && (!append || p.jobTarget != target) && !finishJob()) return false;
  // A "+" open of the same target skips this block and goes on writing into the job that is
  // already open.
  if (!p.job) {
    if (target.empty()) {
      setError(AccessDenied, "Cannot print on " + std::string(shown) + ": no printer is set");
      return false;
    }
    auto job = std::make_unique<OutputSink>();
    std::string why;
    if (!job->open(target, /*append=*/true, why)) {  // a printer is never emptied
      setError(AccessDenied, "Cannot print on " + std::string(shown) + ": " + why);
      return false;
    }
    // Stored only once the open has succeeded, so a printer that failed to start leaves no job for
    // a later "+" to continue.
    p.job = std::move(job);
    p.jobTarget = target;
  }
  out_ = p.job.get();
  kind_ = Kind::PrintJob;
  return true;
}

bool Report::openPdf(const std::string& path, std::string_view shown, bool append) {
  PassOutputs& p = pass();
  if (!(append && p.pdfText && p.pdfPath == path)) {
    p.pdfText.reset();
    p.pdfPath.clear();
    // Created (or emptied) now, so a name that cannot be created is refused at once.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
      cannotCreate(shown, std::strerror(errno));
      return false;
    }
    ::close(fd);
    int text = anonymousTemp();
    if (text < 0) {
      cannotCreate(shown, std::string("no temporary file: ") + std::strerror(errno));
      return false;
    }
    p.pdfText = std::make_unique<OutputSink>();
    // The sink writes to this descriptor, and close() hands the same one to writePdf to read the
    // gathered text.
    p.pdfText->adopt(text);
    p.pdfPath = path;
    p.pdfLines = kSheetLines;
  }
  // The sheet length only grows within a pass: a title block with page length 0 leaves it at 66, a
  // body with 88 raises it to 88, and the next render uses 88 for the whole document.
  p.pdfLines = std::max(p.pdfLines, layout_.pageLength);
  out_ = p.pdfText.get();
  kind_ = Kind::Pdf;
  return true;
}

bool Report::open(std::string_view device) {
  // A report still open is ended first, footer included, while target_, kind_ and the page
  // counters still describe it.
  if (out_) close();
  page_ = 0;
  footerPage_ = -1;
  pageOpen_ = false;
  linesOnPage_ = bodyLinesOnPage_ = 0;
  fellBack_ = false;
  clean_ = false;

  std::string_view name = device;
  while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
  // Blanks are dropped before the "+" and at the end of the name, so " +RPT.TXT " appends to
  // RPT.TXT. A lone "+" leaves an empty name and means the standard printer with append.
  bool append = !name.empty() && name.front() == '+';
  if (append) name.remove_prefix(1);
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  shown_ = name.empty() ? "PRN" : std::string(name);

  bool ok = false;
  if (name.empty()) {
    fellBack_ = true;
    target_ = deviceSettings().printer;
    ok = openPrinter(target_, shown_, append);
  } else {
    target_ = outputTarget(name);
    switch (dosDevice(name)) {
      case DosDevice::Printer:
      case DosDevice::Lpt1:
      case DosDevice::Lpt2:
      case DosDevice::Lpt3: ok = openPrinter(target_, shown_, append); break;
      case DosDevice::Console:
      case DosDevice::Null: {
        // The sink stays local until its open succeeds, so after a failure own_ and out_ are still
        // null and the report counts as not open.
        auto sink = std::make_unique<OutputSink>();
        std::string why;
        ok = sink->open(target_, /*append=*/true, why);
        if (!ok) setError(AccessDenied, "Cannot create " + shown_ + ": " + why);
        else own_ = std::move(sink);
        break;
      }
      case DosDevice::None:
        if (isPdfName(name)) {
          ok = openPdf(target_, shown_, append);
        } else {
          auto sink = std::make_unique<OutputSink>();
          std::string why;
          ok = sink->open(target_, append, why);
          if (!ok) cannotCreate(shown_, why);
          else own_ = std::move(sink);
          clean_ = layout_.cleanText;
        }
        break;
    }
  }
  if (!ok) return false;
  // Only the owned sinks need this; openPrinter and openPdf have set out_ and kind_ themselves.
  if (own_) {
    out_ = own_.get();
    kind_ = Kind::Plain;
  }
  return true;
}

int Report::footerLines() {
  if (!layout_.pageFooter) return 0;
  // The footer is a function of the page number: its length is asked once a page.
  if (footerPage_ != page_) {
    // open() sets footerPage_ back to -1, so a length remembered from an earlier report is not
    // taken for this one's.
    footerPage_ = page_;
    footerLines_ = static_cast<int>(layout_.pageFooter(page_).size());
  }
  return footerLines_;
}

bool Report::write(const ReportSection& lines) {
  std::string why;
  for (const std::string& line : lines) {
    std::string_view text = line;
    if (clean_ && needsCleaning(text)) {
      cleaned_.clear();
      appendClean(text, cleaned_);
      // The view now points into cleaned_, which stays unchanged until the next line that needs
      // cleaning.
      text = cleaned_;
    }
    bool ok = !line.empty() && line.back() == '\f' ? out_->put(text, why)
                                                  : out_->put(text, why) && out_->put("\r\n", why);
    if (!ok) {
      setError(StorageError, storageErrorText(systemErrorReason(out_->lastErrno()),
                                              "cannot write report output " + target_ + ": " + why));
      return false;
    }
    // Counted only after the line was accepted. A failure stops at that line, and the lines before
    // it stay written.
    ++linesOnPage_;
  }
  return true;
}

bool Report::startPage() {
  // Raised before anything is written, because the first-page test and the header function both
  // use the new number.
  ++page_;
  pageOpen_ = true;
  linesOnPage_ = bodyLinesOnPage_ = 0;
  if (page_ == 1 && !write(layout_.title)) return false;
  return !layout_.pageHeader || write(layout_.pageHeader(page_));
}

bool Report::endPage() {
  // Cleared before the footer is written, so a footer that fails is not tried again by close().
  pageOpen_ = false;
  return !layout_.pageFooter || write(layout_.pageFooter(page_));
}

bool Report::print(const ReportSection& section) {
  if (!out_) {
    setError(FileNotOpen, "report is not open");
    return false;
  }
  // With page length 66, 60 lines on the page and a footer of 3, a section of 3 just fits (66) and
  // one of 4 (67) moves to a new page. Requiring body lines on the page keeps an overlong section
  // from leaving behind a page with only header and footer.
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
  if (!out_) return true;
  // The footer goes out before out_ is cleared, since write() needs it. From here ok remembers the
  // first failure, and later steps set an error only while it is still true, so the first reason
  // is the one reported.
  bool ok = !pageOpen_ || endPage();
  std::string why;
  OutputSink* out = out_;
  out_ = nullptr;
  pageOpen_ = false;
  switch (kind_) {
    case Kind::Plain: {
      bool finished = out->finish(&why);
      if (ok && !finished) {
        setError(StorageError, storageErrorText(systemErrorReason(out->lastErrno()),
                                                "cannot finish report output " + target_ + ": " + why));
        ok = false;
      }
      own_.reset();
      break;
    }
    case Kind::PrintJob:
      // Flushed but not finished: the job stays open for the pass's next "+" report.
      if (ok && !out->flush(why)) {
        setError(StorageError, storageErrorText(systemErrorReason(out->lastErrno()),
                                                "cannot write report output " + target_ + ": " + why));
        ok = false;
      }
      if (!ok) {  // a job that failed is not continued: the next pass starts clean
        pass().job.reset();
        pass().jobTarget.clear();
      }
      break;
    case Kind::Pdf: {
      PassOutputs& p = pass();
      if (ok && !out->flush(why)) {
        setError(StorageError, storageErrorText(systemErrorReason(out->lastErrno()),
                                                "cannot write report output " + target_ + ": " + why));
        ok = false;
      }
      if (ok) {
        PdfLayout layout;
        layout.linesPerPage = p.pdfLines;
        layout.codes = pdfCodes();
        // Cleared so that a rendering failure that sets no errno is not explained by a stale one.
        errno = 0;
        if (!writePdf(out->fd(), target_, layout, why)) {
          setError(StorageError, storageErrorText(systemErrorReason(errno), "cannot write " + shown_ + ": " + why));
          ok = false;
        }
      }
      break;
    }
  }
  return ok;
}

}  // namespace rt

// The report writer: pages of text sections sent to a file, a printer or a
// command. A report procedure builds each section's lines itself (code page 437
// bytes, printer codes included) and hands them over; the writer keeps the page:
// it starts every page with the page header, ends it with the page footer, and
// moves a section that no longer fits to the next page.
//
// Output (open): the name is what the procedures keep in Mem.Device.
//  - A leading "+" appends to the output; without it the output is created or
//    replaced.
//  - The name is a DOS device or file name (dos_names.h): PRN, LPT1..LPT3, CON,
//    NUL, or a file. A blank name goes to the standard printer (PRN); nothing
//    else does: a file that cannot be created fails with "Cannot create NAME:
//    reason" (error 5), and a printer that cannot be started with "Cannot print
//    on NAME: reason" (error 5), so a mistyped name never ends up on paper.
//
// Printers: one spooler job per report pass. A report run prints its title
// block, its body ("+" name) and, when cancelled, the cancel banner ("+" name)
// as separate reports; on paper they must be one job that no other user's job
// can split. So the writer keeps a printer's output open across the reports of
// a pass: a "+" open of the same printer continues the job, an open without
// "+" (the next pass's title block) starts a new one, and endReportPass() --
// called by the run at the end of each pass -- sends it. (The job also goes
// out when the program ends.) Printer devices are never emptied: a port set to
// a file gathers every pass, as paper does. What the reports write is flushed
// at each close, so a spooler that stopped reading is reported at once.
//
// PDF: a file name ending in ".pdf" (any case) gets the report as a PDF
// (pdf_writer.h). The text of the pass is gathered in a hidden temporary file;
// every close renders it again over the named file, so the title block, the
// body and the cancel banner of a pass make one document. Pages are sheets of
// 66 lines (or the report's page length when longer), broken by form feeds.
// The printer codes taken out of the text, bold shown bold, are pdfCodes()
// (as shipped, the markers of screen-prepared output). A "+" open of a PDF
// that is not this pass's starts it afresh: a PDF cannot be appended to.
//
// Lines: each line is written followed by CR LF, except a line that ends with a
// form feed (character 12), which is written as it stands: the form feed ends
// the line and the page. Every line counts one towards the page length.
//
// Clean text (layout cleanText): a report to a file (not a printer, device or
// PDF) is written in the clean form of clean_text.h, the bytes the Disk
// destination's clean-up would leave, so that it has nothing left to rewrite.
//
// Pages:
//  - Printing the first section of a page (an empty one too) starts the page:
//    the page number goes up by one (the first page is 1), the title is
//    written when this is the first page, then the page header.
//  - Before a section is written, when the lines already on the page plus the
//    section plus the page footer would exceed the page length, the page is
//    ended (page footer) and a new one started. A section too long for any page
//    is written on a fresh page as it is, running past the page length, so
//    nothing is ever dropped. Page length 0: one endless page.
//  - The page footer is written straight after the page's last section (its
//    own form feed moves the paper to the next page); close() ends an open page
//    with it. A report that printed nothing writes nothing, but open() has
//    already created or emptied the output.
//  - Header and footer are functions of the page number, so a footer can
//    show "PAGE   3".
//
// Failures are values: open() as above; print() and close() return false and
// set the last error (91, its text the reason first: "DISK FULL: cannot write
// report output ...", errors.h) when output cannot be written or a PDF cannot
// be rendered; endReportPass() when a printer command ends with a failure
// status.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class OutputSink;
struct PdfCodes;
using ReportSection = std::vector<std::string>;
using PageSection = std::function<ReportSection(int pageNumber)>;

// Ends the report pass: sends the pass's print job to its spooler and forgets
// the pass's PDF text. False (error 91, the reason first) when the spooler
// failed; true when there was nothing to end.
bool endReportPass();

// The printer codes the PDF output knows (taken out, bold pair shown bold).
PdfCodes& pdfCodes();

// A page section that is the same on every page.
PageSection samePage(ReportSection lines);

struct ReportLayout {
  int pageLength = 0;          // lines per page, header and footer included; 0: no pages
  ReportSection title;         // once, at the top of the first page
  PageSection pageHeader;      // may be empty
  PageSection pageFooter;      // may be empty
  bool cleanText = false;      // a file's text written clean (above)
};

class Report {
 public:
  explicit Report(ReportLayout layout);
  ~Report();                   // closes an open report as close() does (call close() to see its result)
  Report(const Report&) = delete;
  Report& operator=(const Report&) = delete;

  bool open(std::string_view device);
  bool print(const ReportSection& section);   // one section
  bool close();

  bool isOpen() const { return out_ != nullptr; }
  int page() const { return page_; }           // the page being printed; 0 before the first
  // Where the output went: the file path or "|command" actually opened, and
  // whether a blank name sent it to the standard printer.
  const std::string& target() const { return target_; }
  bool fellBackToPrinter() const { return fellBack_; }

 private:
  enum class Kind { Plain, PrintJob, Pdf };
  bool openPrinter(const std::string& target, std::string_view shown, bool append);
  bool openPdf(const std::string& path, std::string_view shown, bool append);
  bool startPage();
  bool endPage();
  bool write(const ReportSection& lines);
  int footerLines();

  ReportLayout layout_;
  OutputSink* out_ = nullptr;          // own_, or the pass's print job or PDF text
  std::unique_ptr<OutputSink> own_;
  Kind kind_ = Kind::Plain;
  std::string target_;
  std::string shown_;                  // the name as given, for messages
  bool fellBack_ = false;
  bool pageOpen_ = false;
  int page_ = 0;
  int linesOnPage_ = 0;
  int bodyLinesOnPage_ = 0;     // lines of sections (not title or header) on this page
  int footerPage_ = -1, footerLines_ = 0;   // the footer's length on that page
  bool clean_ = false;          // this output is written as clean text
  std::string cleaned_;         // a line's clean form, reused
};

}  // namespace rt

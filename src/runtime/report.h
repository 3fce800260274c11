// The report writer: pages of text sections sent to a file, a printer or a
// command. A report procedure builds each section's lines itself (code page 437
// bytes, printer codes included) and hands them over; the writer keeps the page:
// it starts every page with the page header, ends it with the page footer, and
// moves a section that no longer fits to the next page.
//
// Output (open): the name is what the procedures keep in Mem.Device.
//  - A leading "+" appends to the output; without it the output is created or
//    replaced. (For printers and commands both are the same.)
//  - The name is a DOS device or file name (dos_names.h): PRN, LPT1..LPT3, CON,
//    NUL, or a file.
//  - A blank name, or an output that cannot be opened, goes to the standard
//    printer device (the PRN setting). When that cannot be opened either,
//    open() fails and sets the last error (5 ACCESS DENIED with the reason).
//
// Lines: each line is written followed by CR LF, except a line that ends with a
// form feed (character 12), which is written as it stands: the form feed ends
// the line and the page. Every line counts one towards the page length.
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
// Failures are values: open(), print() and close() return false and set the
// last error (91, its text the reason first: "DISK FULL: cannot write report
// output ...", errors.h) when output cannot be written, or when a printer
// command ends with a failure status (at close).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class OutputSink;
using ReportSection = std::vector<std::string>;
using PageSection = std::function<ReportSection(int pageNumber)>;

// A page section that is the same on every page.
PageSection samePage(ReportSection lines);

struct ReportLayout {
  int pageLength = 0;          // lines per page, header and footer included; 0: no pages
  ReportSection title;         // once, at the top of the first page
  PageSection pageHeader;      // may be empty
  PageSection pageFooter;      // may be empty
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

  bool isOpen() const;
  int page() const { return page_; }           // the page being printed; 0 before the first
  // Where the output went: the file path or "|command" actually opened, and
  // whether it fell back to the standard printer.
  const std::string& target() const { return target_; }
  bool fellBackToPrinter() const { return fellBack_; }

 private:
  bool startPage();
  bool endPage();
  bool write(const ReportSection& lines);
  int footerLines() const;

  ReportLayout layout_;
  std::unique_ptr<OutputSink> sink_;
  std::string target_;
  bool fellBack_ = false;
  bool pageOpen_ = false;
  int page_ = 0;
  int linesOnPage_ = 0;
  int bodyLinesOnPage_ = 0;     // lines of sections (not title or header) on this page
};

}  // namespace rt

/*
 * Turns printer-style text into a PDF of Letter pages drawn with cairo. writePdf() scans the text
 * twice with one TextScanner: first to find the widest line, then, through drawPages(), to draw at
 * a size that makes that line and a full page of lines fit. The scanner takes the printer codes
 * out and leaves cells of a byte and a bold flag. Output goes to a temporary file that replaces
 * the target only when every step succeeded.
 */
#include "runtime/pdf_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "runtime/cairo_library.h"
#include "runtime/cp437.h"

namespace rt {
namespace {

constexpr double kPageWidth = 612, kPageHeight = 792, kMargin = 36;  // Letter, in points
constexpr const char* kFont = "DejaVu Sans Mono";

struct Cell {
  uint8_t byte;
  bool bold;
};

// One line of a page as cells, and how it ended.
enum class LineEnd { Feed, Page, Text };  // LF, form feed, end of the text

// Reads the text and hands over its lines as cells, codes taken out.
class TextScanner {
 public:
  TextScanner(int fd, const PdfCodes& codes) : fd_(fd) {
    for (const std::string* c : {&codes.boldOn, &codes.boldOff}) if (!c->empty()) codes_.push_back(*c);
    for (const std::string& c : codes.others) if (!c.empty()) codes_.push_back(c);
    // Longest first, so that a code which begins with another, shorter code is matched whole and
    // leaves no stray bytes in the text.
    std::sort(codes_.begin(), codes_.end(), [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
    boldOn_ = codes.boldOn;
    boldOff_ = codes.boldOff;
  }

  // Calls `line` for every line; false on a read failure (errno set).
  bool scan(const std::function<void(const std::vector<Cell>&, LineEnd)>& line) {
    bool bold = false;
    std::string raw;
    std::vector<Cell> cells;
    char buf[64 * 1024];
    // pread with its own offset leaves the descriptor's position alone, so each scan starts at the
    // beginning of the file.
    off_t at = 0;
    // Codes are looked for only once the line is complete, so one cut by the end of a read buffer
    // is still recognised.
    auto emit = [&](LineEnd end) {
      cells.clear();
      for (size_t i = 0; i < raw.size();) {
        const std::string* code = matchCode(raw, i);
        if (code) {
          if (!boldOn_.empty() && *code == boldOn_) bold = true;
          else if (!boldOff_.empty() && *code == boldOff_) bold = false;
          i += code->size();
          continue;
        }
        uint8_t b = static_cast<uint8_t>(raw[i++]);
        // NUL and CR take no cell, so they do not shift the columns after them.
        if (b == 0 || b == '\r') continue;
        cells.push_back({b, bold});
      }
      raw.clear();
      line(cells, end);
      // Bold carries over line feeds but ends with the page.
      if (end == LineEnd::Page) bold = false;
    };
    for (;;) {
      ssize_t n = ::pread(fd_, buf, sizeof buf, at);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) break;
      at += n;
      for (ssize_t i = 0; i < n; ++i) {
        if (buf[i] == '\n') emit(LineEnd::Feed);
        else if (buf[i] == '\f') emit(LineEnd::Page);
        else raw.push_back(buf[i]);
      }
    }
    // Delivers a last line without a line end; after a final line end it is empty, and drawPages()
    // ignores it.
    emit(LineEnd::Text);
    return true;
  }

 private:
  const std::string* matchCode(const std::string& s, size_t i) const {
    for (const std::string& c : codes_)
      if (s.compare(i, c.size(), c) == 0) return &c;
    return nullptr;
  }

  int fd_;
  std::vector<std::string> codes_;
  std::string boldOn_, boldOff_;
};

struct PdfOut {
  int fd;
  int err = 0;   // errno of the first failed write
};

cairo_status_t writeToFd(void* closure, const unsigned char* data, unsigned int length) {
  PdfOut& out = *static_cast<PdfOut*>(closure);
  while (length > 0) {
    ssize_t n = ::write(out.fd, data, length);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes sets no errno, so EIO stands in for it.
      out.err = n < 0 ? errno : EIO;
      return CAIRO_STATUS_WRITE_ERROR;
    }
    data += n;
    length -= static_cast<unsigned>(n);
  }
  return CAIRO_STATUS_SUCCESS;
}

// The umask can be read only by setting it, so it is set to 0 and put straight back.
mode_t currentUmask() {
  mode_t m = ::umask(0);
  ::umask(m);
  return m;
}

// Draws the pages on `cr`; the font and pitch come from the text's shape.
// False on a read failure (errno set).
bool drawPages(const CairoCalls& cairo, cairo_t* cr, TextScanner& scanner, int linesPerPage, size_t widest) {
  cairo_font_face_t* faces[2] = {
      cairo.toy_font_face_create(kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL),
      cairo.toy_font_face_create(kFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD)};
  cairo.set_font_face(cr, faces[0]);
  // At size 1 the extents come out per unit of font size, so they can simply be multiplied by the
  // final size.
  cairo.set_font_size(cr, 1);
  cairo_font_extents_t fe;
  cairo.font_extents(cr, &fe);
  cairo_text_extents_t te;
  cairo.text_extents(cr, "M", &te);
  const double lineEm = fe.ascent + fe.descent;
  // The area inside the margins is 540 by 720 points. If a line were 1.2 high and a character 0.6
  // wide at size 1, 66 lines would allow 720 / 79.2 = 9.09 points, but 132 columns only 540 / 79.2
  // = 6.82; the smaller wins.
  double size = (kPageHeight - 2 * kMargin) / (linesPerPage * lineEm);
  if (widest > 0) size = std::min(size, (kPageWidth - 2 * kMargin) / (static_cast<double>(widest) * te.x_advance));
  const double pitch = size * lineEm, advance = size * te.x_advance, ascent = size * fe.ascent;

  int row = 0, pages = 0;
  bool pageOpen = false;
  std::string run;
  cairo.set_source_rgb(cr, 0, 0, 0);
  auto endPage = [&] {
    cairo.show_page(cr);
    ++pages;
    row = 0;
    pageOpen = false;
  };
  bool read = scanner.scan([&](const std::vector<Cell>& cells, LineEnd end) {
    if (end == LineEnd::Text && cells.empty()) return;  // nothing after the last line end
    // A full page is closed only when another line arrives, so 66 lines at 66 per page, even with
    // a final line feed, give one page and no blank second one.
    if (row >= linesPerPage) endPage();
    pageOpen = true;
    // Draws runs of equal weight between blanks, each placed by its column: in "ab  cd" the second
    // run starts 4 advances from the margin. Differences in glyph widths thus cannot add up along
    // the line.
    for (size_t i = 0; i < cells.size();) {
      if (cells[i].byte == ' ') {
        ++i;
        continue;
      }
      size_t j = i;
      run.clear();
      while (j < cells.size() && cells[j].byte != ' ' && cells[j].bold == cells[i].bold)
        cp437::appendUtf8(run, cp437::screenChar(cells[j++].byte));
      cairo.set_font_face(cr, faces[cells[i].bold ? 1 : 0]);
      cairo.set_font_size(cr, size);
      // move_to sets the baseline, so the ascent is added to the top of the row.
      cairo.move_to(cr, kMargin + static_cast<double>(i) * advance, kMargin + row * pitch + ascent);
      cairo.show_text(cr, run.c_str());
      i = j;
    }
    if (end == LineEnd::Feed) ++row;
    else if (end == LineEnd::Page) endPage();
  });
  // Closes a page left without a form feed; an empty text still gets one blank page.
  if (pageOpen || pages == 0) endPage();
  cairo.font_face_destroy(faces[0]);
  cairo.font_face_destroy(faces[1]);
  return read;
}

}  // namespace

// Each marker is 30 bytes: the number k, then 29 bytes of 0xFF. 6 and 7 switch bold; the other 17
// are just removed.
PdfCodes markerCodes() {
  PdfCodes codes;
  auto marker = [](int k) { return std::string(1, static_cast<char>(k)) + std::string(29, '\xFF'); };
  codes.boldOn = marker(6);
  codes.boldOff = marker(7);
  for (int k = 1; k <= 19; ++k)
    if (k != 6 && k != 7) codes.others.push_back(marker(k));
  return codes;
}

bool isPdfName(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  if (name.size() < 4) return false;
  std::string_view ext = name.substr(name.size() - 4);
  // Setting bit 0x20 folds the case: "P" (0x50) becomes "p" (0x70).
  return ext[0] == '.' && (ext[1] | 0x20) == 'p' && (ext[2] | 0x20) == 'd' && (ext[3] | 0x20) == 'f';
}

bool writePdf(int textFd, const std::string& path, const PdfLayout& layout, std::string& why) {
  const CairoCalls* const library = cairoCalls(why);
  if (!library) {
    errno = 0;  // no system error behind it
    return false;
  }
  const CairoCalls& cairo = *library;
  const int linesPerPage = layout.linesPerPage > 0 ? layout.linesPerPage : 66;
  TextScanner scanner(textFd, layout.codes);
  size_t widest = 0;
  if (!scanner.scan([&](const std::vector<Cell>& cells, LineEnd) {
        size_t end = cells.size();
        while (end > 0 && cells[end - 1].byte == ' ') --end;
        // Trailing blanks draw nothing, so they must not make the font smaller.
        widest = std::max(widest, end);
      })) {
    why = std::strerror(errno);
    return false;
  }

  // The temporary file lies beside the target, so the rename stays within one file system and
  // replaces the target in one step. mkstemp creates it readable by the owner alone, hence the
  // fchmod to the usual mode.
  std::string temp = path + ".XXXXXX";
  int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  ::fchmod(fd, 0666 & ~currentUmask());
  PdfOut out{fd};
  cairo_surface_t* surface = cairo.pdf_surface_create_for_stream(writeToFd, &out, kPageWidth, kPageHeight);
  cairo.pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "ZEPH");
  cairo_t* cr = cairo.create(surface);
  bool read = drawPages(cairo, cr, scanner, linesPerPage, widest);
  // Saved at once, since the cairo calls below may change errno.
  int readErr = errno;
  cairo_status_t drawn = cairo.status(cr);
  cairo.destroy(cr);
  cairo.surface_finish(surface);
  // Finishing the surface can still write, so its status is taken after that and before the
  // surface is destroyed.
  cairo_status_t finished = cairo.surface_status(surface);
  cairo.surface_destroy(surface);
  bool ok = read && drawn == CAIRO_STATUS_SUCCESS && finished == CAIRO_STATUS_SUCCESS;
  if (!read) why = std::strerror(readErr);
  else if (!ok) why = finished == CAIRO_STATUS_WRITE_ERROR ? std::strerror(out.err ? out.err : EIO)
                                                            : cairo.status_to_string(drawn ? drawn : finished);
  // The data must reach the disk before the rename, or a crash could leave the target's name on an
  // incomplete file.
  if (ok && ::fsync(fd) != 0) ok = false, why = std::strerror(errno);
  if (::close(fd) != 0 && ok) ok = false, why = std::strerror(errno);
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, why = std::strerror(errno);
  if (!ok) ::unlink(temp.c_str());
  // close and unlink may have changed errno since the failed write.
  if (!ok && out.err) errno = out.err;  // the caller words the reason ("DISK FULL")
  return ok;
}

}  // namespace rt
